/*
 * Builds the piece catalogue from JSON templates, one group per level folder and one shape of cell
 * offsets per file, and throws at the first folder or file it cannot use.
 */
#include "PieceFiles.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace Tilora::Sim {

Game::Rules::PieceCatalogue LoadPieceCatalogue(const std::string& resourcesDir) {
  Game::Rules::PieceCatalogue catalogue;
  for (int level = 1; level <= 4; ++level) {
    const fs::path folder = fs::path(resourcesDir) / "Play" / "Puzzle" / ("Level" + std::to_string(level));
    std::vector<fs::path> files;
    std::error_code ec;
    // With `ec` a folder that cannot be opened gives an empty loop instead of an exception, so the
    // error is tested afterwards.
    for (const auto& e : fs::directory_iterator(folder, ec))
      if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    if (ec) throw std::runtime_error("cannot list " + folder.string() + ": " + ec.message());
    // Directory order is unspecified; sorting gives a shape the same index on each run.
    std::sort(files.begin(), files.end());
    auto& group = catalogue.groups.emplace_back();
    for (const fs::path& f : files) {
      std::ifstream in(f);
      // Parsing without exceptions returns a discarded value for bad JSON, which the next line
      // reports with the file's name.
      const auto json = nlohmann::json::parse(in, nullptr, false);
      if (json.is_discarded() || !json.contains("children")) throw std::runtime_error(f.string() + ": not a piece template");
      // Blocks sit a cell apart in the template: its first block is the origin of the offsets.
      Game::Rules::Shape shape;
      double x0 = 0, y0 = 0;
      for (const auto& child : json.at("children")) {
        const auto& p = child.at("position");
        const double x = p.at(0).get<double>(), y = p.at(1).get<double>();
        if (shape.empty()) x0 = x, y0 = y;
        // Blocks at x -0.5 and 0.5 become 0 and 1. Rounding matters: a difference of 0.9999 would
        // be cut to 0 by a plain cast.
        shape.emplace_back(static_cast<int>(std::lround(x - x0)), static_cast<int>(std::lround(y - y0)));
      }
      if (shape.empty()) throw std::runtime_error(f.string() + ": a piece without blocks");
      group.push_back(std::move(shape));
    }
    if (group.empty()) throw std::runtime_error(folder.string() + ": no piece templates");
  }
  return catalogue;
}

}  // namespace Tilora::Sim
