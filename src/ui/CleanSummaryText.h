#pragma once

#include "CleanOutcome.h"
#include "ScanFigures.h"

#include <QString>

#include <string>
#include <vector>

// How the clean page words what a clean is about to do and what it did.
// Plain functions, so that the texts can be checked without a window.
namespace sorvane::clean_text {

// One ticked category in the confirmation: its key, display name and its
// own estimate.
struct CategoryLine {
    std::string key;
    QString name;
    ScanFigures::Figure figure;
};

// What the confirmation adds below its question: each category with its
// estimate, a note when files shared by several categories were counted
// once in the total, and which removals are permanent and which go to the
// recycle bin.
QString confirmation_details(const std::vector<CategoryLine>& lines, const ScanFigures::Figure& total);

// What the box at the end of a clean adds: what went, its size, what
// stayed and why, and, for a stopped clean, what was not attempted.
QString outcome_details(const CleanOutcome& outcome);

// " (位于 C:\)" when a category's drives are not just the selected one,
// so that a row of another drive says where it lies; empty otherwise.
QString drives_note(const std::vector<std::string>& drives, const std::string& selected);

}  // namespace sorvane::clean_text
