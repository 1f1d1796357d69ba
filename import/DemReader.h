#pragma once

#include <string>

#include <vtkDEMReader.h>

// VTK's DEM reader with its profile loop replaced by one that stays inside the grid: VTK 9.1's own
// divides by zero for a DEM of fewer than 100 columns and writes outside its image for profile
// numbers beyond the grid. The header is read by VTK as before. A profile outside the grid, or a file
// that ends inside a profile, is reported as a VTK error (no error code) and gives no elevations.
// Each height is the profile's local datum plus the stored value times the z resolution, in metres
// (a foot is 0.3048 m); a void value (-32767), like a grid point that no profile gives, takes the
// file's lowest height. The image's z origin is 0 (sea level): the heights are the image's values,
// and the surface made from it is displaced by them.
class BoundedDemReader : public vtkDEMReader {
  public:
    static BoundedDemReader* New();
    vtkTypeMacro(BoundedDemReader, vtkDEMReader);

  protected:
    BoundedDemReader();
    ~BoundedDemReader() override = default;
    int RequestData(vtkInformation* request, vtkInformationVector** inputVector,
                    vtkInformationVector* outputVector) override;

  private:
    BoundedDemReader(const BoundedDemReader&) = delete;
    void operator=(const BoundedDemReader&) = delete;

    // Reads the profiles into the grid, whose points no profile gives hold lowest; the reason on
    // failure.
    bool ReadBoundedProfiles(float* grid, float lowest, std::string& reason);
};

// What is wrong with the A record of a DEM file before VTK reads it: a file shorter than the record,
// or a spatial resolution or corner that is not a positive, finite number. Empty when it may be read.
std::string CheckDemHeader(const std::string& path);
