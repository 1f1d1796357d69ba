#!/usr/bin/env bash
# Height images as GDAL writes them (GeoTIFF, one band of heights), for the lithophane's height range
# and missing heights. Written with GDAL 3.6.2 (Debian 12: python3-gdal, python3-numpy).
#   gdal-int16.tif         24 x 16 pixels, Int16, UTM zone 32N at 30 m: the height of column x is -120
#                          for x < 6, 380 for x >= 18 and rises by 500 / 12 a column between
#                          (rounded), the same in every row: a sea floor below zero up to a plateau
#   gdal-float32-nodata.tif  24 x 16 pixels, Float32, the same place: 12.25 + 13.75 x + 0.5 y, with
#                          the 3 x 2 pixels of columns 10 to 12, rows 7 and 8 missing: the no-data
#                          value -9999 there and in the GDAL_NODATA tag
# Each file must read back in GDAL as written.
set -euo pipefail
cd "$(dirname "$0")"
/usr/bin/python3 -c "from osgeo import gdal; import numpy" 2>/dev/null ||
  apt-get install -y --no-install-recommends python3-gdal python3-numpy
mkdir -p heights
cd heights
rm -f ./*.tif
/usr/bin/python3 - <<'PY'
from osgeo import gdal, osr
import numpy as np

gdal.UseExceptions()
print("GDAL", gdal.__version__)
columns, rows = 24, 16
place = osr.SpatialReference()
place.ImportFromEPSG(32632)

def write(name, kind, heights, nodata=None):
    out = gdal.GetDriverByName("GTiff").Create(name, columns, rows, 1, kind)
    out.SetGeoTransform((500000, 30, 0, 5400000, 0, -30))
    out.SetProjection(place.ExportToWkt())
    band = out.GetRasterBand(1)
    if nodata is not None:
        band.SetNoDataValue(nodata)
    band.WriteArray(heights)
    out = None
    back = gdal.Open(name)  # the band lives only as long as its data set
    assert np.array_equal(back.GetRasterBand(1).ReadAsArray(), heights)
    assert back.GetRasterBand(1).GetNoDataValue() == nodata

x = np.arange(columns)
column = np.round(np.clip(-120 + (x - 6) * 500 / 12, -120, 380)).astype(np.int16)
write("gdal-int16.tif", gdal.GDT_Int16, np.tile(column, (rows, 1)))

y, x = np.mgrid[0:rows, 0:columns]
heights = (12.25 + 13.75 * x + 0.5 * y).astype(np.float32)
heights[7:9, 10:13] = -9999
write("gdal-float32-nodata.tif", gdal.GDT_Float32, heights, -9999)
PY
ls -l
