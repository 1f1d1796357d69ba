#pragma once

#include <string>
#include <utility>
#include <vector>

// The outline the extrusion and revolution dialogs read from their X-Y coordinate text, one point a
// line. Each line is split at blanks and commas (runs of them count as one; a comma is never a
// decimal mark, whatever the user's locale); a line without tokens is skipped; otherwise its first
// two tokens must be complete finite numbers written with "." as the decimal mark (exponents
// allowed), and further tokens are ignored. True when there are at least three lines (as the text
// control counts them), every non-empty line gave a point and at least three points were read;
// points then holds them in the order of the lines.
bool ReadProfileCoordinates(const std::vector<std::string>& lines,
                            std::vector<std::pair<double, double>>& points);
