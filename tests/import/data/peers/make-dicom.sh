#!/usr/bin/env bash
# DICOM files as pydicom and dcmtk write them, for the DICOM reader's tests (DicomReaderTest.cpp):
#   pydicom-multiframe.dcm      pydicom 2.3.1: an MR file of 4 frames without a place of their own, 6 x 5
#                               pixels of 16 bits, pixel spacing 0.9 (rows) \ 0.6 (columns), frame f
#                               pixel (row r, column c) = 1000 f + 10 r + c
#   pydicom-ct-series/slice-N.dcm  pydicom 2.3.1: a CT series of 3 slice files, 8 x 6 pixels of 16 bits
#                               signed, rescale intercept -1024, pixel spacing 0.5 (rows) \ 0.8 (columns),
#                               slices at z = 10, 12.5, 15; stored value of slice s pixel (r, c) =
#                               1024 + 100 s + 10 r + c
#   pydicom-ct-tilted.dcm       pydicom 2.3.1: an enhanced CT of 6 frames, 16 x 12 pixels, whose frames
#                               move 0.5 along y per slice, as a gantry tilt of about 27 degrees leaves them
#   pydicom-ct-enhanced.dcm     pydicom 2.3.1: an enhanced CT of 5 frames, 4 x 3 pixels of 16 bits signed,
#                               frame f at z = 10 + 2.5 f, pixel (row r, column c) = 100 f + 10 r + c
#   pydicom-deflated.dcm        pydicom 2.3.1: an MR slice of 6 x 5 pixels of 16 bits in deflated explicit VR
#                               little endian (1.2.840.10008.1.2.1.99), pixel (row r, column c) = 100 +
#                               10 r + c
#   pydicom-seg-1bit.dcm        pydicom 2.3.1: a segmentation of one frame, 16 x 8 pixels of one bit each,
#                               set in rows 2 to 5 and columns 4 to 11
#   pydicom-mask-8bit.dcm       pydicom 2.3.1: the same mask as 8-bit samples of 0 and 1 in an MR file
#   pydicom-rtstruct.dcm        pydicom 2.3.1: an RT structure set of one region, which has no pixel data
#   pydicom-ecg.dcm             pydicom 2.3.1: a 12-lead ECG of one channel of 8 samples, a waveform and
#                               no pixel data
#   dcmtk-mr-series/mr-N.dcm    dcmtk 3.6.7 dump2dcm, implicit VR little endian: an MR series of 2 slice
#                               files, 7 x 4 pixels of 16 bits signed, pixel spacing 1.25 \ 0.75, value
#                               of slice s pixel (r, c) = 50 s + 10 r + c - 30
#   dcmtk-rgb.dcm               dcmtk 3.6.7 img2dcm from a 24-bit BMP of 5 x 3 pixels, pixel (r, c) =
#                               (40 c, 80 r, 200)
#   dcmtk-ct-jpeg-lossless.dcm  dcmtk 3.6.7 dcmcjpeg (JPEG lossless, first order prediction) of
#                               pydicom-ct-series/slice-1.dcm
#   dcmtk-100000-frames.dcm     dcmtk 3.6.7 dump2dcm: a secondary capture of 100000 frames of one pixel
#                               of 8 bits each, without a place of their own; frame f holds f % 251
# and, damaged, for the replayed fuzz corpus (tests/fuzz/corpus/dcm/):
#   pixel-data-far-short-of-65535x65535  dcmtk 3.6.7 dump2dcm: a header of 65535 x 65535 pixels of 8
#                               bits whose pixel data holds 2 bytes
# Written with Debian 12's python3-pydicom 2.3.1, python3-numpy 1.24 and dcmtk 3.6.7.
set -euo pipefail
if ! command -v dump2dcm >/dev/null || ! /usr/bin/python3 -c "import pydicom, numpy" 2>/dev/null; then
  apt-get install -y --no-install-recommends python3-pydicom python3-numpy dcmtk
fi
cd "$(dirname "$0")"
mkdir -p dicom
cd dicom
rm -rf pydicom-ct-series dcmtk-mr-series
mkdir -p pydicom-ct-series dcmtk-mr-series
# The dcmtk fixtures' pixels, dumps and picture are made here and thrown away.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WORK=$work

/usr/bin/python3 - <<'PYTHON'
import os
import numpy as np
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian

# Fixed identifiers, so that writing the files again gives the same bytes.
ROOT = "1.2.826.0.1.3680043.10.1189."

def dataset(sop_class, instance):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = sop_class
    meta.MediaStorageSOPInstanceUID = ROOT + instance
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.SOPClassUID = sop_class
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.StudyInstanceUID = ROOT + "1"
    ds.PatientName = "Fixture^Zeblin"
    ds.PatientID = "ZEBLIN"
    return ds

def grey16(ds, rows, columns, signed):
    ds.Rows, ds.Columns = rows, columns
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = 16, 16, 15
    ds.PixelRepresentation = 1 if signed else 0

# A multi-frame MR file as a script makes one from a slice's attributes: the frame count set, one
# position for all of them and no frame increment pointer.
ds = dataset("1.2.840.10008.5.1.4.1.1.4", "2.1")
ds.SeriesInstanceUID = ROOT + "2"
ds.Modality = "MR"
grey16(ds, 5, 6, False)
ds.NumberOfFrames = 4
ds.ImagePositionPatient = [0.0, 0.0, 0.0]
ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
ds.PixelSpacing = [0.9, 0.6]
f, r, c = np.mgrid[0:4, 0:5, 0:6]
ds.PixelData = (1000 * f + 10 * r + c).astype("<u2").tobytes()
ds.save_as("pydicom-multiframe.dcm", write_like_original=False)

# A CT series, one file per slice.
for s in range(3):
    ds = dataset("1.2.840.10008.5.1.4.1.1.2", "3.%d" % (s + 1))
    ds.SeriesInstanceUID = ROOT + "3"
    ds.Modality = "CT"
    ds.InstanceNumber = s + 1
    grey16(ds, 6, 8, True)
    ds.ImagePositionPatient = [-2.0, 3.0, 10.0 + 2.5 * s]
    ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
    ds.PixelSpacing = [0.5, 0.8]
    ds.SliceThickness = 2.5
    ds.RescaleIntercept = -1024
    ds.RescaleSlope = 1
    r, c = np.mgrid[0:6, 0:8]
    ds.PixelData = (1024 + 100 * s + 10 * r + c).astype("<i2").tobytes()
    ds.save_as("pydicom-ct-series/slice-%d.dcm" % (s + 1), write_like_original=False)

# An enhanced CT whose frames are sheared along y.
ds = dataset("1.2.840.10008.5.1.4.1.1.2.1", "4.1")
ds.SeriesInstanceUID = ROOT + "4"
ds.Modality = "CT"
grey16(ds, 12, 16, True)
ds.NumberOfFrames = 6
orientation = Dataset()
orientation.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
measures = Dataset()
measures.PixelSpacing = [1, 1]
measures.SliceThickness = 1
shared = Dataset()
shared.PlaneOrientationSequence = Sequence([orientation])
shared.PixelMeasuresSequence = Sequence([measures])
ds.SharedFunctionalGroupsSequence = Sequence([shared])
frames = []
for f in range(6):
    position = Dataset()
    position.ImagePositionPatient = [0, 0.5 * f, float(f)]
    frame = Dataset()
    frame.PlanePositionSequence = Sequence([position])
    frames.append(frame)
ds.PerFrameFunctionalGroupsSequence = Sequence(frames)
f, r, c = np.mgrid[0:6, 0:12, 0:16]
ds.PixelData = ((c * 7 + r * 3 + f * 11) % 5 * 100).astype("<i2").tobytes()
ds.save_as("pydicom-ct-tilted.dcm", write_like_original=False)

# An enhanced CT as a scanner writes one, its frames in the order of their positions.
ds = dataset("1.2.840.10008.5.1.4.1.1.2.1", "6.1")
ds.SeriesInstanceUID = ROOT + "6"
ds.Modality = "CT"
grey16(ds, 3, 4, True)
ds.NumberOfFrames = 5
orientation = Dataset()
orientation.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
measures = Dataset()
measures.PixelSpacing = [1, 1]
measures.SliceThickness = 2.5
shared = Dataset()
shared.PlaneOrientationSequence = Sequence([orientation])
shared.PixelMeasuresSequence = Sequence([measures])
ds.SharedFunctionalGroupsSequence = Sequence([shared])
frames = []
for f in range(5):
    position = Dataset()
    position.ImagePositionPatient = [0, 0, 10 + 2.5 * f]
    frame = Dataset()
    frame.PlanePositionSequence = Sequence([position])
    frames.append(frame)
ds.PerFrameFunctionalGroupsSequence = Sequence(frames)
f, r, c = np.mgrid[0:5, 0:3, 0:4]
ds.PixelData = (100 * f + 10 * r + c).astype("<i2").tobytes()
ds.save_as("pydicom-ct-enhanced.dcm", write_like_original=False)

# A slice in deflated explicit VR little endian, as pydicom compresses the data set after the file
# meta information.
from pydicom.uid import DeflatedExplicitVRLittleEndian
ds = dataset("1.2.840.10008.5.1.4.1.1.4", "7.1")
ds.file_meta.TransferSyntaxUID = DeflatedExplicitVRLittleEndian
ds.SeriesInstanceUID = ROOT + "7"
ds.Modality = "MR"
grey16(ds, 5, 6, False)
ds.ImagePositionPatient = [0.0, 0.0, 0.0]
ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
ds.PixelSpacing = [1, 1]
r, c = np.mgrid[0:5, 0:6]
ds.PixelData = (100 + 10 * r + c).astype("<u2").tobytes()
ds.save_as("pydicom-deflated.dcm", write_like_original=False)

# A mask as a segmentation stores it, one bit a pixel, and as 8-bit samples of 0 and 1.
from pydicom.pixel_data_handlers.numpy_handler import pack_bits
mask = np.zeros((8, 16), dtype=np.uint8)
mask[2:6, 4:12] = 1
ds = dataset("1.2.840.10008.5.1.4.1.1.66.4", "8.1")
ds.SeriesInstanceUID = ROOT + "8"
ds.Modality = "SEG"
ds.Rows, ds.Columns = mask.shape
ds.SamplesPerPixel = 1
ds.PhotometricInterpretation = "MONOCHROME2"
ds.BitsAllocated, ds.BitsStored, ds.HighBit = 1, 1, 0
ds.PixelRepresentation = 0
ds.NumberOfFrames = 1
ds.SegmentationType = "BINARY"
segment = Dataset()
segment.SegmentNumber = 1
segment.SegmentLabel = "region"
segment.SegmentAlgorithmType = "MANUAL"
ds.SegmentSequence = Sequence([segment])
ds.PixelData = pack_bits(mask)
ds.save_as("pydicom-seg-1bit.dcm", write_like_original=False)
ds = dataset("1.2.840.10008.5.1.4.1.1.4", "8.2")
ds.SeriesInstanceUID = ROOT + "8"
ds.Modality = "MR"
ds.Rows, ds.Columns = mask.shape
ds.SamplesPerPixel = 1
ds.PhotometricInterpretation = "MONOCHROME2"
ds.BitsAllocated, ds.BitsStored, ds.HighBit = 8, 8, 7
ds.PixelRepresentation = 0
ds.PixelData = mask.tobytes()
ds.save_as("pydicom-mask-8bit.dcm", write_like_original=False)

# Files of no image: an RT structure set and a waveform.
ds = dataset("1.2.840.10008.5.1.4.1.1.481.3", "9.1")
ds.Modality = "RTSTRUCT"
ds.StructureSetLabel = "regions"
roi = Dataset()
roi.ROINumber = 1
roi.ROIName = "region"
ds.StructureSetROISequence = Sequence([roi])
ds.save_as("pydicom-rtstruct.dcm", write_like_original=False)
ds = dataset("1.2.840.10008.5.1.4.1.1.9.1.1", "9.2")
ds.Modality = "ECG"
wave = Dataset()
wave.WaveformOriginality = "ORIGINAL"
wave.NumberOfWaveformChannels = 1
wave.NumberOfWaveformSamples = 8
wave.SamplingFrequency = 500
wave.WaveformBitsAllocated = 16
wave.WaveformSampleInterpretation = "SS"
wave.WaveformData = np.arange(8, dtype="<i2").tobytes()
ds.WaveformSequence = Sequence([wave])
ds.save_as("pydicom-ecg.dcm", write_like_original=False)

# The dcmtk fixtures' pixels and picture.
for s in range(2):
    r, c = np.mgrid[0:4, 0:7]
    (50 * s + 10 * r + c - 30).astype("<i2").tofile(os.path.join(os.environ["WORK"], "mr-%d.raw" % (s + 1)))
rows, columns = 3, 5
stride = (columns * 3 + 3) // 4 * 4
pixels = bytearray()
for r in reversed(range(rows)):  # BMP rows run bottom up
    line = bytearray()
    for c in range(columns):
        line += bytes([200, 80 * r, 40 * c])  # blue, green, red
    pixels += line + bytes(stride - len(line))
header = b"BM" + (54 + len(pixels)).to_bytes(4, "little") + bytes(4) + (54).to_bytes(4, "little")
info = (40).to_bytes(4, "little") + columns.to_bytes(4, "little") + rows.to_bytes(4, "little") + \
    (1).to_bytes(2, "little") + (24).to_bytes(2, "little") + bytes(4) + len(pixels).to_bytes(4, "little") + \
    (2835).to_bytes(4, "little") * 2 + bytes(8)
open(os.path.join(os.environ["WORK"], "rgb.bmp"), "wb").write(header + info + pixels)
PYTHON

for s in 1 2; do
  z=$(awk "BEGIN { print 20 + 3 * ($s - 1) }")
  cat >"$work/mr-$s.dump" <<DUMP
(0002,0002) UI =MRImageStorage
(0002,0003) UI [1.2.826.0.1.3680043.10.1189.5.$s]
(0002,0010) UI =LittleEndianImplicit
(0008,0016) UI =MRImageStorage
(0008,0018) UI [1.2.826.0.1.3680043.10.1189.5.$s]
(0008,0060) CS [MR]
(0010,0010) PN [Fixture^Zeblin]
(0010,0020) LO [ZEBLIN]
(0020,000d) UI [1.2.826.0.1.3680043.10.1189.1]
(0020,000e) UI [1.2.826.0.1.3680043.10.1189.5]
(0020,0013) IS [$s]
(0020,0032) DS [5\\-4\\$z]
(0020,0037) DS [1\\0\\0\\0\\1\\0]
(0028,0002) US 1
(0028,0004) CS [MONOCHROME2]
(0028,0010) US 4
(0028,0011) US 7
(0028,0030) DS [1.25\\0.75]
(0028,0100) US 16
(0028,0101) US 16
(0028,0102) US 15
(0028,0103) US 1
(7fe0,0010) OW =$work/mr-$s.raw
DUMP
  dump2dcm +ti "$work/mr-$s.dump" "dcmtk-mr-series/mr-$s.dcm"
done
img2dcm -i BMP "$work/rgb.bmp" dcmtk-rgb.dcm
dcmcjpeg +e1 pydicom-ct-series/slice-1.dcm dcmtk-ct-jpeg-lossless.dcm

# A secondary capture of 8-bit pixels: the header of the two files below, with its pixel data.
secondary_capture() { # rows, columns, frames (0: no Number of Frames), pixel file
  cat <<DUMP
(0002,0002) UI =SecondaryCaptureImageStorage
(0002,0003) UI [1.2.826.0.1.3680043.10.1189.6.$1.$3]
(0002,0010) UI =LittleEndianExplicit
(0008,0016) UI =SecondaryCaptureImageStorage
(0008,0018) UI [1.2.826.0.1.3680043.10.1189.6.$1.$3]
(0008,0060) CS [OT]
(0010,0010) PN [Fixture^Zeblin]
(0028,0002) US 1
(0028,0004) CS [MONOCHROME2]
DUMP
  [ "$3" -gt 0 ] && echo "(0028,0008) IS [$3]"
  cat <<DUMP
(0028,0010) US $1
(0028,0011) US $2
(0028,0100) US 8
(0028,0101) US 8
(0028,0102) US 7
(0028,0103) US 0
(7fe0,0010) OB =$4
DUMP
}
/usr/bin/python3 -c "import sys; sys.stdout.buffer.write(bytes(f % 251 for f in range(100000)))" >"$work/frames.raw"
secondary_capture 1 1 100000 "$work/frames.raw" >"$work/frames.dump"
dump2dcm "$work/frames.dump" dcmtk-100000-frames.dcm
printf '\001\002' >"$work/short.raw"
secondary_capture 65535 65535 0 "$work/short.raw" >"$work/short.dump"
dump2dcm "$work/short.dump" ../../../../fuzz/corpus/dcm/pixel-data-far-short-of-65535x65535

# Every file must be one dcmtk reads.
for f in pydicom-multiframe.dcm pydicom-ct-series/*.dcm pydicom-ct-tilted.dcm pydicom-ct-enhanced.dcm \
  pydicom-deflated.dcm pydicom-seg-1bit.dcm pydicom-mask-8bit.dcm pydicom-rtstruct.dcm pydicom-ecg.dcm \
  dcmtk-mr-series/*.dcm \
  dcmtk-rgb.dcm dcmtk-ct-jpeg-lossless.dcm dcmtk-100000-frames.dcm; do
  dcmdump -q "$f" >/dev/null
done
ls -l . pydicom-ct-series dcmtk-mr-series
