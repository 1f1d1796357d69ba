<?xml version='1.0' encoding='utf-8' standalone='yes' ?>
<Profile>
  <General>
    <AnimationTime>200</AnimationTime>
    <AnimationTitle>Step %S</AnimationTitle>
    <BackgroundColor>0.9 0.9 0.9</BackgroundColor>
    <DefaultFieldList>X,Y,Z,VX,VY,VZ</DefaultFieldList>
    <PointColor>0 0.501961 0 1</PointColor>
    <PointSize>5</PointSize>
    <ScalarBarLabelCount>10</ScalarBarLabelCount>
    <ScalarBarLabelFormat>-6.5g</ScalarBarLabelFormat>
    <SelectedObjectColor>1 0.501961 0 1</SelectedObjectColor>
    <ShowcaseAngleIncr>10</ShowcaseAngleIncr>
    <ShowcaseAngleMax>360</ShowcaseAngleMax>
    <ShowcaseMode>None</ShowcaseMode>
    <TextColor>0 0 0</TextColor>
    <UnselectedOpacity>0.2</UnselectedOpacity>
    <ViewType>Spheres</ViewType>
  </General>
  <Charts>
    <BackgroundColor>0.9 0.9 0.9</BackgroundColor>
    <PenWidth>2</PenWidth>
    <TextColor>0 0 0</TextColor>
    <Colors>
      <Color>0.8941176470588236 0.10196078431372549 0.10980392156862745</Color>
      <Color>0.21568627450980393 0.49411764705882355 0.7215686274509804</Color>
      <Color>0.30196078431372547 0.6862745098039216 0.2901960784313726</Color>
      <Color>0.596078431372549 0.3058823529411765 0.6392156862745098</Color>
      <Color>1 0.4980392156862745 0</Color>
      <Color>1 1 0.2</Color>
      <Color>0.6509803921568628 0.33725490196078434 0.1568627450980392</Color>
      <Color>0.9686274509803922 0.5058823529411764 0.7490196078431373</Color>
      <Color>0.6 0.6 0.6</Color>
    </Colors>
  </Charts>
  <ColorTables>
      <ColorTable name='Heat' type='scalar'>
        <HueRange>0.66 0</HueRange>
        <NumberOfColors>16</NumberOfColors>
      </ColorTable>
      <ColorTable name='Parts' type='indexed'>
        <Color>1 0 0 1</Color>
        <Color>0 1 0 1</Color>
        <Color>0 0 1 0.5019607843137255</Color>
      </ColorTable>
  </ColorTables>
  <Fields>
      <Field name='AX'>
        <ContentType>Acceleration</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='AY'>
        <ContentType>Acceleration</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='AZ'>
        <ContentType>Acceleration</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='Bounds'>
        <ContentType>Bounds</ContentType>
        <DataType>int</DataType>
        <IsDiscrete>True</IsDiscrete>
      </Field>
      <Field name='Density'>
        <ContentType>Density</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='Diameter'>
        <ContentType>Geometry</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
        <ContentDetail>Diameter</ContentDetail>
      </Field>
      <Field name='DX'>
        <ContentType>Displacement</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='DY'>
        <ContentType>Displacement</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='DZ'>
        <ContentType>Displacement</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='Elevation'>
        <ContentType>Geometry</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
        <ScalarBarLabelFormat>-7.1f</ScalarBarLabelFormat>
      </Field>
      <Field name='EPEqv'>
        <ContentType>Stress</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='FX'>
        <ContentType>Force</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='FY'>
        <ContentType>Force</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='FZ'>
        <ContentType>Force</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='ID'>
        <ContentType>Other</ContentType>
        <DataType>uint</DataType>
        <IsDiscrete>False</IsDiscrete>
        <LookupTable>int</LookupTable>
      </Field>
      <Field name='Material'>
        <ContentType>Other</ContentType>
        <DataType>int</DataType>
        <IsDiscrete>True</IsDiscrete>
        <Labels>
          <Label value='1'>steel</Label>
          <Label value='2'>glass</Label>
        </Labels>
        <Units>-</Units>
        <LookupTable>Parts</LookupTable>
      </Field>
      <Field name='Neighbors'>
        <ContentType>Other</ContentType>
        <DataType>int</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='Phase'>
        <ContentType>Phase</ContentType>
        <DataType>int</DataType>
        <IsDiscrete>True</IsDiscrete>
      </Field>
      <Field name='Pressure'>
        <ContentType>Pressure</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='Radius'>
        <ContentType>Geometry</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
        <ContentDetail>Radius</ContentDetail>
      </Field>
      <Field name='Rho'>
        <ContentType>Density</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='STEqv'>
        <ContentType>Stress</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='StrainX'>
        <ContentType>Strain</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='StrainY'>
        <ContentType>Strain</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='StrainZ'>
        <ContentType>Strain</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='StressX'>
        <ContentType>Stress</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='StressY'>
        <ContentType>Stress</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='StressZ'>
        <ContentType>Stress</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='Temperature'>
        <ContentType>Other</ContentType>
        <DataType>float</DataType>
        <DisplayName>T</DisplayName>
        <IsDiscrete>False</IsDiscrete>
        <LookupTable>Heat</LookupTable>
      </Field>
      <Field name='VEnergy'>
        <ContentType>Velocity</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='VX'>
        <ContentType>Velocity</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='VY'>
        <ContentType>Velocity</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='VZ'>
        <ContentType>Velocity</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='X'>
        <ContentType>Geometry</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='Y'>
        <ContentType>Geometry</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
      <Field name='Z'>
        <ContentType>Geometry</ContentType>
        <DataType>float</DataType>
        <IsDiscrete>False</IsDiscrete>
      </Field>
  </Fields>
</Profile>
