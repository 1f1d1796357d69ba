#pragma once

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include <gtest/gtest.h>

namespace zeblin::test {

// A child program that a sanitizer stops only fails what it was asked to do, which is just what a
// test of a damaged file expects, and ctest shows the output of failing tests only. So in a sanitizer
// build a test process's standard error, which its children share, goes through a copier process
// that also keeps it in a file, read after every test: a sanitizer report of our code fails the
// test; a library's crash on a damaged file, which such a test is about, is only listed.
class ChildReportWatch : public ::testing::EmptyTestEventListener {
  public:
    // Starts the copier, before the process starts any thread; null when it could not.
    static std::unique_ptr<ChildReportWatch> Start();
    ~ChildReportWatch() override;
    ChildReportWatch(const ChildReportWatch&) = delete;
    ChildReportWatch& operator=(const ChildReportWatch&) = delete;

    void OnTestEnd(const ::testing::TestInfo&) override;
    // After the last test: reports of our code since then, written out; whether there were any.
    bool FaultsAfterTheTests();

  private:
    explicit ChildReportWatch(std::string folder) : folder_(std::move(folder)) {}
    // The reports of our code written since the last look (the ones of the libraries are listed).
    std::vector<std::string> OursSinceLastLook();

    std::string folder_;
    size_t readUpTo_ = 0;  // of the copy
    int syncs_ = 0;
};

}  // namespace zeblin::test
