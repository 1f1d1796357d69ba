#!/usr/bin/env bash
# USGS ASCII DEM files as GDAL writes them (gdal_translate -of USGSDEM), each beside the grid GDAL
# reads back from it (gdal_translate -of AAIGrid: the heights as gdalinfo reports them, row 1 the
# northern one). Written with GDAL 3.6.2 (Debian 12: gdal-bin, python3-gdal).
#   heights.dem   5 x 4 points 30 m apart in UTM zone 32N, heights 100 to 150 m
#   zres.dem      the same terrain with -co ZRESOLUTION=0.1: GDAL 3.6.2 writes the source's integers
#                 unscaled and 0.1 as the z resolution, so the source holds 1000 to 1500 and the file
#                 100 to 150 m, as gdalinfo reads it
#   void.dem      heights.dem with one point that has no height: GDAL writes the void value -32767
#   geographic.dem  4 x 4 points 3 arc-seconds apart (EPSG:4326), heights 100 to 150 m
#   hole.dem      41 x 31 points 30 m apart in UTM zone 32N, a slope of 200 to 470 m with a hole of
#                 5 x 5 points without heights (GDAL writes them as the void value -32767)
set -euo pipefail
cd "$(dirname "$0")/dem"
command -v gdal_translate >/dev/null || apt-get install -y gdal-bin python3-gdal python3-numpy
gdal_translate --version
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work" <<'PY'
import sys
from osgeo import gdal, osr
import numpy as np

work = sys.argv[1]
heights = [100, 102, 104, 106, 108,
           111, 114, 117, 120, 123,
           125, 127, 129, 131, 133,
           136, 140, 144, 147, 150]

def grid(name, epsg, transform, cols, rows, values, nodata=None):
    ds = gdal.GetDriverByName("GTiff").Create(f"{work}/{name}.tif", cols, rows, 1, gdal.GDT_Float32)
    # Pixel centres on whole multiples of the spacing, so that GDAL's DEM writer does not resample.
    ds.SetGeoTransform(transform)
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(epsg)
    ds.SetProjection(srs.ExportToWkt())
    band = ds.GetRasterBand(1)
    if nodata is not None:
        band.SetNoDataValue(nodata)
    band.WriteArray(np.array(values, dtype=np.float32).reshape(rows, cols))
    ds = None

utm = (499985.0, 30.0, 0, 4100115.0, 0, -30.0)
grid("heights", 32632, utm, 5, 4, heights)
grid("zres", 32632, utm, 5, 4, [10 * h for h in heights])
grid("void", 32632, utm, 5, 4, heights[:12] + [-9999] + heights[13:], nodata=-9999)
slope = [200 + 3 * c + 5 * r for r in range(31) for c in range(41)]
for r in range(12, 17):
    for c in range(20, 25):
        slope[r * 41 + c] = -9999
grid("hole", 32632, (499985.0, 30.0, 0, 4100115.0, 0, -30.0), 41, 31, slope, nodata=-9999)
arc = 1.0 / 3600
grid("geographic", 4326, (9.0 - 1.5 * arc, 3 * arc, 0, 47.0 + 1.5 * arc, 0, -3 * arc), 4, 4,
     [100, 103, 107, 110, 113, 117, 120, 123, 127, 130, 133, 137, 140, 143, 147, 150])
PY
for name in heights void geographic hole; do
  gdal_translate -q -of USGSDEM "$work/$name.tif" "$name.dem"
done
gdal_translate -q -of USGSDEM -co ZRESOLUTION=0.1 "$work/zres.tif" zres.dem
for name in heights zres void geographic hole; do
  gdal_translate -q -of AAIGrid "$name.dem" "$work/$name.asc"
  cp "$work/$name.asc" "$name.asc"
done
rm -f ./*.aux.xml
