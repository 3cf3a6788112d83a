// The test form file of the program's three performance charts
// (PerformanceCharts.dfm): one top-level TChart per chart, as the main
// window streams them. Read by the chart tests and the series benchmark.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

// The property lines and children of chart `name` (for example "Chart1")
// in the file at `path`, without its own "object" and "end" lines; empty
// when it is not there.
inline std::string PerformanceChartText(const std::string& path, const std::string& name)
{
    std::ifstream file(path);
    std::string line;
    std::ostringstream body;
    bool inside = false;
    while (std::getline(file, line)) {
        if (line.rfind("object ", 0) == 0) {
            inside = line.rfind("object " + name + ":", 0) == 0;
        } else if (line == "end") {
            inside = false;
        } else if (inside) {
            body << line << '\n';
        }
    }
    return body.str();
}
