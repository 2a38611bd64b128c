// SPDX-License-Identifier: MIT
#include "frontend/font_files.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <filesystem>

namespace quarry::frontend {

namespace {
constexpr const char* kFamily = "DejaVu Sans";
}  // namespace

#ifdef __EMSCRIPTEN__

FontFiles findFontFiles(std::string& note, const std::string&) {
  // Packed into the page's data where the desktop keeps them (packaging/web).
  FontFiles f{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
              "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
  std::error_code ec;
  if (!std::filesystem::exists(f.regular, ec) || !std::filesystem::exists(f.bold, ec)) {
    note = "font: " + f.regular + " is not in the page's data; the UI draws with the built-in font";
    return {};
  }
  return f;
}

#else

namespace {

/// The file of the face fontconfig matches to kFamily at `weight`; empty for none (or one
/// that is not a scalable file on disk).
std::string match(FcConfig* config, int weight) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
  FcPatternAddInteger(pattern, FC_WEIGHT, weight);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(config, pattern, &result);
  std::string file;
  FcChar8* path = nullptr;
  if (font && result == FcResultMatch &&
      FcPatternGetString(font, FC_FILE, 0, &path) == FcResultMatch && path) {
    std::error_code ec;
    const std::string candidate = reinterpret_cast<const char*>(path);
    if (std::filesystem::is_regular_file(candidate, ec)) file = candidate;
  }
  if (font) FcPatternDestroy(font);
  FcPatternDestroy(pattern);
  return file;
}

}  // namespace

FontFiles findFontFiles(std::string& note, const std::string& configFile) {
  FcConfig* config = nullptr;
  if (configFile.empty()) {
    config = FcInitLoadConfigAndFonts();
  } else {
    config = FcConfigCreate();
    if (config && (!FcConfigParseAndLoad(
                       config, reinterpret_cast<const FcChar8*>(configFile.c_str()), FcTrue) ||
                   !FcConfigBuildFonts(config))) {
      FcConfigDestroy(config);
      config = nullptr;
    }
  }
  FontFiles f;
  if (config) {
    f.regular = match(config, FC_WEIGHT_REGULAR);
    f.bold = match(config, FC_WEIGHT_BOLD);
    FcConfigDestroy(config);
  }
  if (!f.found()) {
    note = std::string("font: fontconfig finds no font for \"") + kFamily +
           "\" (install fonts-dejavu-core); the UI draws with the built-in font";
    return {};
  }
  return f;
}

#endif

}  // namespace quarry::frontend
