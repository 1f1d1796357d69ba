#pragma once

#include <string>

#include <vtkDEMReader.h>

// VTK's DEM reader with its profile loop replaced by one that stays inside the grid: VTK 9.1's own
// divides by zero for a DEM of fewer than 100 columns and writes outside its image for profile
// numbers beyond the grid. The header is read by VTK as before. A profile outside the grid, or a file
// that ends inside a profile, is reported as a VTK error (no error code) and gives no elevations.
class BoundedDemReader : public vtkDEMReader {
  public:
    static BoundedDemReader* New();
    vtkTypeMacro(BoundedDemReader, vtkDEMReader);

  protected:
    BoundedDemReader() = default;
    ~BoundedDemReader() override = default;
    int RequestData(vtkInformation* request, vtkInformationVector** inputVector,
                    vtkInformationVector* outputVector) override;

  private:
    BoundedDemReader(const BoundedDemReader&) = delete;
    void operator=(const BoundedDemReader&) = delete;

    // Reads the profiles into the grid; the reason on failure.
    bool ReadBoundedProfiles(float* grid, std::string& reason);
};

// What is wrong with the A record of a DEM file before VTK reads it: a file shorter than the record,
// or a spatial resolution or corner that is not a positive, finite number. Empty when it may be read.
std::string CheckDemHeader(const std::string& path);
