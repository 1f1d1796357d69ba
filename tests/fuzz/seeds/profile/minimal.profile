<?xml version='1.0'?>
<Profile><General><PointSize>3</PointSize></General></Profile>
