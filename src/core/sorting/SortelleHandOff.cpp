/*
 * Sends the points to Sortelle as one flat array, waits in a message box while the user clusters
 * them there, then fetches one cluster number per point. The activator set beforehand supplies the
 * automation object, which is held until the partition has been read. A failed start, a cancel, a
 * failed fetch or a wrong item count gives an empty vector, so the caller can't tell these apart.
 */
#include "sorting/SortelleHandOff.h"

#include <algorithm>

#include "platform/Host.h"

namespace {

SortelleActivator& Activator()
{
    // Built on first use, so it can be set even during static initialisation.
    static SortelleActivator activator;
    return activator;
}

}   // namespace

void SetSortelleActivator(SortelleActivator activator)
{
    Activator() = std::move(activator);
}

std::vector<int> ExportToSortelle(const CSharedFloatMatrix& points)
{
    std::unique_ptr<ISortelleAutomation> app = Activator() ? Activator()("Sortelle.Application") : nullptr;
    if (!app) {
        Host().MessageBox("Failed to activate Sortelle through OLE automation", MB_OK | MB_ICONEXCLAMATION);
        return {};
    }
    const int rows = int(points.GetNumRows()), cols = int(points.GetNumCols());
    {
        std::vector<float> values;
        values.reserve(std::size_t(rows) * std::size_t(cols));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) values.push_back(points[std::uint32_t(r)][std::uint32_t(c)]);
        app->SendData("data.txt", cols, rows, values);
    }
    if (Host().MessageBox("The Sortelle application should have started.\nPerform clustering operations, then click "
                          "OK to accept partition data, or Cancel",
                          MB_OKCANCEL) != IDOK)
        return {};
    std::vector<int> clusters;
    // Zero signals failure here, not success.
    if (app->GetPartition(clusters) == 0) {
        Host().Trace("Failed to get partition data\n");
        return {};
    }
    const int count = int(clusters.size());
    Host().Trace(StrFormat("got %d items from Sortelle\n", count));
    if (count != rows) {
        MessageBoxF(MB_OK | MB_ICONEXCLAMATION,
                    "There are %d items in graph, but Sortelle returned %d items. Abandoning", rows, count);
        return {};
    }
    std::vector<int> result(clusters.size());
    // Ids shift down by one: 1 becomes 0, and 0 becomes -1.
    std::transform(clusters.begin(), clusters.end(), result.begin(), [](int id) { return id - 1; });
    // With no points there is no minimum or maximum to dereference below.
    if (result.empty()) return result;
    const auto [lo, hi] = std::minmax_element(result.begin(), result.end());
    Host().Trace(StrFormat("max in ClusterID = %d, min = %d\n", *hi, *lo));
    // Numbers 0 to 13 pass silently; 14 brings the notice, but the result is still returned.
    if (*hi > 13)
        Host().MessageBox("There are so many clusters that some will show in the same colour.",
                          MB_OK | MB_ICONEXCLAMATION);
    return result;
}
