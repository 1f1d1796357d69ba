// Random spherical particles of the size groups in the free voxels of a point-cloud grid, one file per
// group.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

#include <locale.h>

#include <wx/filename.h>
#include <wx/intl.h>

#include "base/AppBase.h"
#include "base/Helpers.h"
#include "base/LogMessages.h"
#include "base/PathText.h"
#include "base/ReaderReporter.h"
#include "base/WriteFailure.h"
#include "modelling/PointCloudFiles.h"
#include "modelling/SizeGroup.h"
#include "scene/Scene3D.h"

namespace {

// Numbers in files use "." whatever the user's locale: the C locale for this thread while it lives.
class ClassicNumbers {
  public:
    // uselocale hands back the locale that was in force, and the destructor puts it back. The
    // object must therefore live and die on one thread.
    ClassicNumbers() : previous_(uselocale(Classic())) {}
    ~ClassicNumbers() { uselocale(previous_); }
    ClassicNumbers(const ClassicNumbers&) = delete;
    ClassicNumbers& operator=(const ClassicNumbers&) = delete;

  private:
    static locale_t Classic() {
        static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        return locale;
    }
    locale_t previous_;
};

// Steps along i, j and k from the picked voxel. They are never negative, so the pick is the low
// corner of the particle's box, not its centre.
struct Offset {
    int a, b, e;
};

// The voxels of a particle of diameter d relative to the picked one: the candidates from it while
// below d on each axis, those whose points lie within d/2 of the centre at d/2 on each axis (the
// picked voxel alone when a voxel is at least as large as the particle).
std::vector<Offset> SphereOffsets(double d, double s) {
    // Without this case the loops would reach only the picked voxel and drop it, as it lies r
    // times the square root of 3 from the centre. Below here s must be positive, or the loops
    // would not end.
    if (s >= d) return {{0, 0, 0}};
    std::vector<Offset> offsets;
    const double r = d / 2;
    for (int a = 0; a * s < d; ++a)
        for (int b = 0; b * s < d; ++b)
            for (int e = 0; e * s < d; ++e) {
                const double x = a * s - r, y = b * s - r, z = e * s - r;
                // With d = 3 and s = 1, r is 1.5 and each axis gives -1.5, -0.5 and 0.5. The eight
                // voxels with steps 1 or 2 on every axis are kept (0.87 from the centre); one step
                // of 0 already gives 1.66.
                if (std::sqrt(x * x + y * y + z * z) <= r) offsets.push_back({a, b, e});
            }
    return offsets;
}

// The run's progress while the particles are placed and written: the fixed value, at the pace.
class Heartbeat {
  public:
    explicit Heartbeat(const RandomMaterialProgress* progress) : progress_(progress) {}
    // False once the progress answered Cancel.
    bool Beat() {
        // Without a progress the work cannot be cancelled. With one, the pace limits the updates,
        // so loops may call this often.
        if (!progress_ || !progress_->pace.Due()) return true;
        return progress_->progress.Update(progress_->value, wxString());
    }

  private:
    const RandomMaterialProgress* progress_;
};

// Only the name part changes: "/data/a.csv" and group 2 give "/data/a_random_material_2.csv".
wxString GroupFilePath(const wxString& path, int group) {
    wxFileName name(path);
    name.MakeAbsolute();
    name.SetName(wxString::Format("%s_random_material_%d", name.GetName(), group));
    return name.GetFullPath();
}

}  // namespace

// Returns a replacement that has begun and is ready for writing, or null once show has been given
// the cause. An empty byte path is reported as EINVAL without calling Begin.
std::unique_ptr<platform::FileReplacement> BeginPointCloudFile(
    const wxString& path, const std::function<void(const wxString&)>& show) {
    const std::string bytes = PathBytes(path);
    auto replacement = std::make_unique<platform::FileReplacement>(bytes);
    const platform::ReplaceFileResult begun =
        bytes.empty() ? platform::ReplaceFileResult{platform::ReplaceFileResult::Open, EINVAL}
                      : replacement->Begin();
    if (begun) return replacement;
    show(wxString::Format(_("Unable to open '%s': %s."), path,
                          NumberAndCause(begun.error, ErrnoText(begun.error))));
    return nullptr;
}

// Stops at the first failure: files before it stay committed and later ones are not tried.
// results_ can thus be shorter than files, but entry f still belongs to files[f].
void RandomMaterialFiles::Commit() {
    results_.clear();
    for (File& file : files) {
        results_.push_back(file.replacement->Commit());
        if (!results_.back()) break;
    }
}

// Reads what Commit left, so Commit has to run first. The collected lines reach the log only if no
// commit failed; a group file that could not be begun still makes the result false through
// complete.
bool RandomMaterialFiles::Report() {
    for (size_t f = 0; f < results_.size(); ++f) {
        const platform::ReplaceFileResult& result = results_[f];
        if (result) continue;
        AppBase::ShowError(nullptr,
                           wxString::Format(_("Unable to write '%s': %s."), files[f].path,
                                            NumberAndCause(result.error, ErrnoText(result.error))),
                           _("Error"));
        return false;
    }
    for (const wxString& line : lines) PostLogMessage(line);
    return complete;
}

// Fills out with written but uncommitted files and the log lines; the caller commits. False means
// cancelled, while a file that cannot be begun gives true with out.complete false. The grid is
// changed in place: 0 is blocked, 1 is free and 2 to 255 are materials.
bool WriteRandomMaterialFiles(const wxString& path, double s, const double gridBox[6], const int n[3],
                              uint8_t* grid, const std::vector<SizeGroup>& groups, bool singleParticle,
                              uint32_t seed, const RandomMaterialProgress* progress,
                              RandomMaterialFiles& out) {
    const int nx = n[0], ny = n[1], nz = n[2];
    const auto at = [nx, ny](int i, int j, int k) {
        // i runs fastest: with nx = 4 and ny = 3, voxel (1, 2, 1) is 1 + 4 * (2 + 3 * 1) = 21. The
        // casts come before the products so that large grids do not overflow int.
        return static_cast<size_t>(i) +
               static_cast<size_t>(nx) * (static_cast<size_t>(j) + static_cast<size_t>(ny) * k);
    };
    const size_t voxels = static_cast<size_t>(nx) * static_cast<size_t>(ny) * static_cast<size_t>(nz);
    Heartbeat heartbeat(progress);

    std::mt19937 engine(seed);
    // Indices into groups by rising size, walked backwards below so that large particles are
    // placed while there is still connected room. Sizes 5, 2, 5 give the order 1, 0, 2 and are
    // placed as 2, 0, 1.
    std::vector<size_t> order(groups.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&groups](size_t x, size_t y) { return groups[x].size < groups[y].size; });

    // The free voxels in point order: i outermost, k innermost.
    struct Entry {
        int i, j, k;
    };
    std::vector<Entry> table;
    // Any other nonzero byte would later be taken for a group's material, so free voxels all
    // become 1 first.
    for (size_t v = 0; v < voxels; ++v)
        if (grid[v] != 0) grid[v] = 1;
    for (int i = 0; i < nx; ++i) {
        if (!heartbeat.Beat()) return false;
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k)
                if (grid[at(i, j, k)] == 1) table.push_back({i, j, k});
    }
    const long long count = static_cast<long long>(table.size());
    out.lines.push_back(wxString::Format(_("Replaceable Points: %lld\n"), count));

    // Parallel to the grid. Numbers restart at 1 for each group, so a particle is identified by
    // its material and number together.
    std::vector<uint32_t> particleNumber(voxels, 0);
    std::vector<double> volume(groups.size(), 0.0);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const SizeGroup& group = groups[*it];
        // The negated comparison below also turns away a NaN size. A group skipped there still
        // gets its file and its volume line.
        const double d = group.size;
        // The material byte of the group: 2 up to 255 for the groups 1 to 254.
        if (!(d >= 1.0) || group.index < 0 || group.index > 253) continue;
        const uint8_t material = static_cast<uint8_t>(group.index + 2);
        std::vector<Offset> offsets = SphereOffsets(d, s);
        const int middle = static_cast<int>(std::floor(d / (2 * s)));
        // With one row per particle its centre voxel is written, so it must be free as well, even
        // where a small particle does not cover it.
        std::vector<Offset> checked = offsets;
        if (singleParticle) checked.push_back({middle, middle, middle});
        // A share of the voxels free at the start, not of those left by larger groups: 10 percent
        // of 2000 is 200. The last particle may carry the volume past it.
        const double target = count * group.volumePercent / 100;
        uint32_t counter = 0;
        // The limit on attempts ends the search when no room is left. With no free voxels it also
        // keeps the loop from running, and so from taking a remainder by zero.
        for (long long attempts = 0; volume[*it] < target && attempts < count;) {
            ++attempts;
            if (attempts % 1024 == 0 && !heartbeat.Beat()) return false;
            const Entry& pick = table[engine() % static_cast<unsigned long long>(count)];
            // The table is not shortened as voxels are taken, so a pick may be occupied by now.
            // The offsets may not include the pick itself, hence the separate test.
            if (grid[at(pick.i, pick.j, pick.k)] != 1) continue;
            bool fits = true;
            // The whole particle is tested before anything is written, so a rejected one leaves no
            // trace. Upper bounds suffice as picks and steps are not negative, and they come
            // before the lookup because an i beyond nx would land in the next row.
            for (const Offset& o : checked) {
                const int v[3] = {pick.i + o.a, pick.j + o.b, pick.k + o.e};
                if (v[0] >= nx || v[1] >= ny || v[2] >= nz || grid[at(v[0], v[1], v[2])] != 1) {
                    fits = false;
                    break;
                }
            }
            if (!fits) continue;
            ++counter;
            for (const Offset& o : offsets) {
                const size_t index = at(pick.i + o.a, pick.j + o.b, pick.k + o.e);
                // With one row per particle the covered voxels become 0: closed to later particles
                // and absent from the files.
                grid[index] = singleParticle ? 0 : material;
                particleNumber[index] = counter;
            }
            // Counts covered voxels in both modes, so with one row per particle the reported
            // volume is not the number of rows.
            volume[*it] += static_cast<double>(offsets.size());
            if (singleParticle) {
                // Set after the loop above, which may just have cleared this voxel.
                const size_t centre = at(pick.i + middle, pick.j + middle, pick.k + middle);
                grid[centre] = material;
                particleNumber[centre] = counter;
            }
        }
    }

    for (const SizeGroup& group : groups) {
        const int g = group.index + 1;
        const wxString fullPath = GroupFilePath(path, g);
        std::unique_ptr<platform::FileReplacement> replacement = BeginPointCloudFile(
            fullPath, [](const wxString& message) { AppBase::ShowError(nullptr, message, _("Error")); });
        // The error has been shown already. Files finished before this one stay in out.files,
        // where the caller can still commit them.
        if (!replacement) {
            out.complete = false;
            return true;
        }
        FILE* file = replacement->File();
        long long rows = 0;
        {
            // Ends before the log line below is formatted, which thus follows the user's locale
            // again.
            ClassicNumbers classic;
            std::fputs("ID,X,Y,Z,Material,GroupID,Diameter\n", file);
            if (g >= 1 && g <= 254) {
                // The same byte as in the placement, since g is the group's index plus 1.
                const uint8_t material = static_cast<uint8_t>(g + 1);
                for (int i = 0; i < nx; ++i) {
                    if (!heartbeat.Beat()) return false;
                    // A full disk fails every write from here on: nothing more to format.
                    if (replacement->Error()) break;
                    for (int j = 0; j < ny; ++j)
                        for (int k = 0; k < nz; ++k) {
                            const size_t index = at(i, j, k);
                            if (grid[index] != material) continue;
                            std::fprintf(file, "%10lld,%15.6e,%15.6e,%15.6e,%3d,%10lld,%10.1f\n", ++rows,
                                         gridBox[0] + i * s, gridBox[2] + j * s, gridBox[4] + k * s, g,
                                         static_cast<long long>(particleNumber[index]), group.size);
                        }
                }
            }
        }
        out.files.push_back({fullPath, std::move(replacement)});
        out.lines.push_back(wxString::Format(_("Created point cloud file '%s' with %s points."), fullPath,
                                             FormatCount(rows)));
    }
    for (size_t x = 0; x < groups.size(); ++x)
        out.lines.push_back(wxString::Format(_("Material %d Volume=%s (%4.1f%%)."), groups[x].index + 1,
                                             FormatCount(static_cast<long long>(volume[x])),
                                             count > 0 ? volume[x] * 100 / count : 0.0));
    out.lines.push_back(wxString::Format(_("Normal Volume=%s (100%%)."), FormatCount(count)));
    return true;
}

bool Scene3D::WriteRandomMaterialPointCloud(const wxString& path, double pointSize, const double gridBox[6],
                                            int nx, int ny, int nz, std::vector<uint8_t>& grid,
                                            const std::vector<SizeGroup>& groups, bool singleParticle,
                                            uint32_t seed) {
    // The voxel lookups rely on the sizes matching the grid. Negative counts are refused first
    // because the casts would turn them into huge ones.
    if (nx < 0 || ny < 0 || nz < 0 ||
        grid.size() != static_cast<size_t>(nx) * static_cast<size_t>(ny) * static_cast<size_t>(nz))
        return false;
    const int n[3] = {nx, ny, nz};
    RandomMaterialFiles files;
    // The result can be ignored: without a progress there is no Cancel, the only cause of false.
    WriteRandomMaterialFiles(path, pointSize, gridBox, n, grid.data(), groups, singleParticle, seed, nullptr,
                             files);
    files.Commit();
    return files.Report();
}
