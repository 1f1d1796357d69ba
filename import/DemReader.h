#pragma once

#include <cstdint>
#include <string>

#include <vtkDEMReader.h>

// VTK's DEM reader with its profile loop replaced by one that stays inside the grid: VTK 9.1's own
// divides by zero for a DEM of fewer than 100 columns and writes outside its image for profile
// numbers beyond the grid. The header is read by VTK as before. A profile outside the grid, or a file
// that ends inside a profile, is reported as a VTK error (no error code) and gives no elevations.
// Each height is the profile's local datum plus the stored value times the z resolution, in metres
// (a foot is 0.3048 m); a void value (-32767, GDAL's no-data), like a grid point that no profile
// gives, is a missing value: NaN. The image's z origin is 0 (sea level): the heights are the image's
// values, and the surface made from it is displaced by them.
class BoundedDemReader : public vtkDEMReader {
  public:
    static BoundedDemReader* New();
    vtkTypeMacro(BoundedDemReader, vtkDEMReader);

    // The bytes of the grid when they could not be had, else 0.
    uint64_t MissingBytes() const { return missingBytes_; }

  protected:
    BoundedDemReader();
    ~BoundedDemReader() override = default;
    int RequestData(vtkInformation* request, vtkInformationVector** inputVector,
                    vtkInformationVector* outputVector) override;

  private:
    BoundedDemReader(const BoundedDemReader&) = delete;
    void operator=(const BoundedDemReader&) = delete;

    // Reads the profiles into the grid, whose points no profile gives stay as they are (NaN); the
    // reason on failure.
    bool ReadBoundedProfiles(float* grid, std::string& reason);

    uint64_t missingBytes_ = 0;
};

// What is wrong with the A record of a DEM file before VTK reads it: a file shorter than the record,
// or a spatial resolution or corner that is not a positive, finite number. Empty when it may be read.
std::string CheckDemHeader(const std::string& path);
