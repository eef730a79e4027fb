#pragma once
// Hand-off of points (one row per item, one column per dimension) to the outside clustering
// application "Sortelle.Application" through its automation interface; the user clusters them there
// and the program reads back one cluster number per item.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "numerics/SharedMatrix.h"

// The calls of the application's automation interface that the program makes.
class ISortelleAutomation {
public:
    virtual ~ISortelleAutomation() = default;
    // Dispatch id 4: a text argument, the number of columns and of rows, and rows x columns single
    // floats, row after row.
    virtual void SendData(const std::string& text, int cols, int rows, const std::vector<float>& values) = 0;
    // Dispatch id 3: non-zero on success, clusters then holding one number per item, numbered from 1.
    virtual int GetPartition(std::vector<int>& clusters) = 0;
};

// Creates the automation object named by a programmatic identifier; null when it cannot be activated.
using SortelleActivator = std::function<std::unique_ptr<ISortelleAutomation>(const std::string& progId)>;
// Replaces the way the application is reached (the platform's automation, or a test's server); an
// empty activator restores the platform's, which activates nothing where there is no automation.
void SetSortelleActivator(SortelleActivator activator);

// One zero-based cluster number per row of points, or nothing when the hand-off failed or the user
// cancelled it.
std::vector<int> ExportToSortelle(const CSharedFloatMatrix& points);
