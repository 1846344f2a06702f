#include "terminal/engine/window/font_files.h"

#include <shlobj.h>

#include <algorithm>
#include <array>
#include <vector>

#include "base/byte_reader.h"
#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/guards.h"
#include "base/win/handles.h"
#include "terminal/companions/filk6x/names.h"
#include "terminal/companions/usek6x/product_registry.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/fonts.h"
#include "terminal/services/product_folders.h"

namespace terminal {
namespace {

struct FaceRow {
  ProgramFace face;
  std::string_view name;
  std::string_view fileStem;  // of the bitmap font file
};

constexpr FaceRow kFaces[] = {
    {ProgramFace::Ansi, "v_ansi", "v_ansi_"},          {ProgramFace::Symbol, "v_symbol", "v_symbo_"},
    {ProgramFace::Control, "v_control", "v_contr_"},   {ProgramFace::Thai, "V_thai", "V_thai"},
    {ProgramFace::Dialog, "dialog", "DIALOG"},         {ProgramFace::Greek, "v_greek", "v_greek_"},
    {ProgramFace::Turkish, "v_turkish", "v_turki_"},   {ProgramFace::EastEurope, "v_eeurope", "v_eeuro_"},
    {ProgramFace::Cyrillic, "v_cyrillic", "v_cyril_"}, {ProgramFace::Hebrew, "v_hebrew", "v_hebre_"},
};

constexpr size_t kShortStem = 8;
constexpr char kLocationsSection[] = "Font Locations";
constexpr char kOwnFolder[] = "Vantorel\\Kesta";  // in the user's local application data

// Where a face's files were registered from, as the registry keeps it.
enum class Location { Default, ResourceFile, TrueTypeFile };

static_assert(std::size(kFaces) == kProgramFaceCount);

const FaceRow& RowOf(ProgramFace face) { return kFaces[static_cast<size_t>(face)]; }
int IndexOf(ProgramFace face) { return static_cast<int>(face); }

std::string LocationName(ProgramFace face, Location kind) {
  return base::Format(kind == Location::ResourceFile ? "ResourceFile%d" : "TrueTypeFile%d", IndexOf(face));
}

struct LoadedFonts {
  std::string folder;              // of the bitmap font files
  std::vector<std::string> added;  // files that this program added
  std::array<bool, kProgramFaceCount> faces{};
  std::array<bool, kProgramFaceCount> trueTypeCopies{};
};

LoadedFonts& Loaded() {
  static LoadedFonts loaded;
  return loaded;
}

// A screen font of the kind that tells whether a face is a TrueType one. It is larger than any bitmap size of the
// program's faces, so that a face that has both answers with its TrueType copy.
struct ProbeFont {
  static constexpr int kHeight = 40;
  static constexpr int kWidth = 20;

  ProbeFont(std::string_view name, BYTE quality) {
    const bool thai = ProgramFaceNamed(name) == ProgramFace::Thai;
    LOGFONTA description{.lfHeight = kHeight,
                         .lfWidth = kWidth,
                         .lfWeight = FW_NORMAL,
                         .lfCharSet = static_cast<BYTE>(thai ? THAI_CHARSET : DEFAULT_CHARSET),
                         .lfOutPrecision = OUT_TT_PRECIS,
                         .lfQuality = quality,
                         .lfPitchAndFamily = static_cast<BYTE>(thai ? 0 : FIXED_PITCH | FF_MODERN)};
    base::CopyText(description.lfFaceName, name);
    font.Reset(CreateFontIndirectA(&description));
    if (!dc || !font) return;
    selected.emplace(dc, font);
    GetTextMetricsA(dc, &metrics);
    std::array<char, LF_FACESIZE> realised{};
    GetTextFaceA(dc, LF_FACESIZE, realised.data());
    face = realised.data();
  }

  bool IsTrueType() const { return (metrics.tmPitchAndFamily & TMPF_TRUETYPE) != 0; }
  bool IsNamed(std::string_view name) const { return base::EqualsIgnoringCase(face, name); }

  win::WindowDc dc;
  win::Font font;
  std::optional<win::Selected> selected;
  TEXTMETRICA metrics{};
  std::string face;
};

bool TrueTypeEnabled() {
  RASTERIZER_STATUS status{.nSize = sizeof status};
  constexpr short kBoth = TT_AVAILABLE | TT_ENABLED;
  return GetRasterizerCaps(&status, sizeof status) && (status.wFlags & kBoth) == kBoth;
}

// CreateScalableFontResource refuses to replace a file, so an earlier one goes first. That there is none is fine.
bool PrepareResourcePath(const std::string& path) { return !win::FileExists(path) || filk::Delete(path); }

bool RegisterResourceFile(const std::string& resourcePath, const std::string& trueTypePath) {
  if (!PrepareResourcePath(resourcePath)) return false;
  if (!CreateScalableFontResourceA(0, resourcePath.c_str(), trueTypePath.c_str(), nullptr)) return false;
  return AddFontResourceA(resourcePath.c_str()) > 0;
}

// A resource file is written, so by default it goes to the user's own folder rather than beside the bitmap fonts,
// whose folder the user may not be allowed to write.
std::optional<std::string> DefaultResourceFolder() {
  const std::string applicationData = ShellFolder(CSIDL_LOCAL_APPDATA);
  if (applicationData.empty()) return std::nullopt;
  const std::string folder = base::JoinPath(applicationData, kOwnFolder);
  return win::CreateFolders(folder) ? std::optional(folder) : std::nullopt;
}

std::optional<std::string> StoredLocation(ProgramFace face, Location kind) {
  if (kind == Location::Default) {
    const auto folder = DefaultResourceFolder();
    if (Loaded().folder.empty() || !folder) return std::nullopt;
    return base::JoinPath(*folder, TrueTypeFileName(face));
  }
  return usek::ReadRegistryText(usek::RegistryScope::User, kLocationsSection, LocationName(face, kind));
}

void StoreLocations(ProgramFace face, const std::string& resourceFolder, const std::string& trueTypeFolder) {
  usek::WriteRegistryText(kLocationsSection, LocationName(face, Location::ResourceFile),
                          base::JoinPath(resourceFolder, ResourceFileName(face)));
  usek::WriteRegistryText(kLocationsSection, LocationName(face, Location::TrueTypeFile),
                          base::JoinPath(trueTypeFolder, TrueTypeFileName(face)));
}

// The places where a .FOT file of a face may go when none is known, best first; empty where one cannot be formed.
std::array<std::string, 4> ResourceCandidates(const std::string& name, const std::string& defaultFolder) {
  const std::string fonts = Display().FontsFolder();
  const std::string user = Display().UserDirectory();
  return {defaultFolder.empty() ? "" : base::JoinPath(defaultFolder, name), Display().LocateFontFile(name).value_or(""),
          fonts.empty() ? "" : fonts + "\\" + name, user.empty() ? "" : user + "\\" + name};
}

bool LoadBitmapFile(const std::string& path) {
  if (AddFontResourceA(path.c_str()) <= 0) return false;
  Loaded().added.push_back(path);
  return true;
}

struct FaceTypeWanted {
  DWORD type;  // RASTER_FONTTYPE or TRUETYPE_FONTTYPE
  bool found = false;
};

int CALLBACK NoteFaceType(const LOGFONTA*, const TEXTMETRICA*, DWORD type, LPARAM wanted) {
  auto& face = *reinterpret_cast<FaceTypeWanted*>(wanted);
  if (type & face.type) face.found = true;
  return 1;
}

// Whether the system has a font of the face of that kind. It goes by the fonts that are there now, where a font made
// for a description may still be the one that the system made for it before another font came.
bool HasFaceOfType(std::string_view name, DWORD type) {
  LOGFONTA description{.lfCharSet = DEFAULT_CHARSET};
  base::CopyText(description.lfFaceName, name);
  FaceTypeWanted wanted{type};
  EnumFontFamiliesExA(win::WindowDc{}, &description, NoteFaceType, reinterpret_cast<LPARAM>(&wanted), 0);
  return wanted.found;
}

bool HasRasterFace(std::string_view name) { return HasFaceOfType(name, RASTER_FONTTYPE); }

enum class LoadResult { Failed, Loaded, AlreadyThere };

// The bitmap font files of the faces; the terminal face's is needed, the others are taken when found.
// Each session adds the files itself, even when another has added them already, so that the system keeps them
// until the last session has taken its own addition out again.
LoadResult LoadBitmapFonts(const std::string& folder) {
  LoadedFonts& loaded = Loaded();
  const bool there = HasRasterFace(ProgramFaceName(ProgramFace::Ansi));
  for (int i = 0; i < kProgramFaceCount; ++i) {
    const std::string path = base::JoinPath(folder, BitmapFontFileName(ProgramFace(i)));
    const bool added = win::FileExists(path) && LoadBitmapFile(path);
    loaded.faces[i] = added || HasRasterFace(RowOf(ProgramFace(i)).name);
  }
  if (!loaded.faces[IndexOf(ProgramFace::Ansi)]) return LoadResult::Failed;
  loaded.folder = folder;
  if (there) {
    for (int i = 0; i < kFacesWithCopies; ++i)
      loaded.trueTypeCopies[i] = loaded.faces[i] && HasFaceOfType(RowOf(ProgramFace(i)).name, TRUETYPE_FONTTYPE);
    return LoadResult::AlreadyThere;
  }
  PostMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
  return LoadResult::Loaded;
}

}  // namespace

std::string_view ProgramFaceName(ProgramFace face) { return RowOf(face).name; }

std::optional<ProgramFace> ProgramFaceNamed(std::string_view name) {
  const auto row =
      std::ranges::find_if(kFaces, [=](const FaceRow& row) { return base::EqualsIgnoringCase(row.name, name); });
  return row == std::end(kFaces) ? std::nullopt : std::optional(row->face);
}

std::string BitmapFontFileName(ProgramFace face) { return std::string{RowOf(face).fileStem} + ".FON"; }
std::string TrueTypeFileName(ProgramFace face) { return std::string{RowOf(face).name.substr(0, kShortStem)} + ".TTF"; }
std::string ResourceFileName(ProgramFace face) { return std::string{RowOf(face).name.substr(0, kShortStem)} + ".FOT"; }

bool InstallBitmapFonts() {
  const auto terminalFile = Display().LocateFontFile(BitmapFontFileName(ProgramFace::Ansi));
  if (!terminalFile) return false;
  const LoadResult result = LoadBitmapFonts(std::string{base::FolderOf(*terminalFile)});
  // What failed leaves the system as it was, and no TrueType copy is registered for descriptions that are not there.
  if (result == LoadResult::Failed || !IsBitmapFaceLoaded(ProgramFace::Symbol) || !FontDescriptionsReady()) {
    RemoveBitmapFonts();
    return false;
  }
  if (result == LoadResult::Loaded) {
    for (const ProgramFace face : {ProgramFace::Ansi, ProgramFace::Symbol}) IsTrueTypeFontInstalled(face);
  }
  // The terminal keeps its own copies of the two faces' descriptions.
  if (!TakeFontDescriptions()) {
    RemoveBitmapFonts();
    return false;
  }
  return true;
}

void RemoveBitmapFonts() {
  FreeTerminalFonts();
  LoadedFonts& loaded = Loaded();
  for (const std::string& path : loaded.added) RemoveFontResourceA(path.c_str());
  if (!loaded.added.empty()) PostMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
  loaded = {};
}

bool IsBitmapFaceLoaded(ProgramFace face) { return Loaded().faces[IndexOf(face)]; }

bool HasTrueTypeCopy(ProgramFace face) { return Loaded().trueTypeCopies[IndexOf(face)]; }

bool IsTrueTypeFontInstalled(ProgramFace face) {
  if (!TrueTypeEnabled()) return false;
  std::string resourceFolder, trueTypeFolder, defaultFolder;
  if (const auto resourceFile = StoredLocation(face, Location::ResourceFile)) {
    resourceFolder = base::FolderOf(*resourceFile);
    trueTypeFolder = base::FolderOf(StoredLocation(face, Location::TrueTypeFile).value_or(""));
  } else {
    defaultFolder = base::FolderOf(StoredLocation(face, Location::Default).value_or(""));
  }
  if (!InstallFontFile(face, resourceFolder, trueTypeFolder, defaultFolder) || !IsFontAvailable(face)) return false;
  if (trueTypeFolder.empty()) {
    trueTypeFolder = base::FolderOf(Display().LocateFontFile(TrueTypeFileName(face)).value_or(""));
  }
  StoreLocations(face, resourceFolder, trueTypeFolder);
  Loaded().trueTypeCopies[IndexOf(face)] = true;
  return true;
}

bool InstallFontFile(ProgramFace face, std::string& resourceFolder, const std::string& trueTypeFolder,
                     const std::string& defaultFolder) {
  const std::string trueTypeName = TrueTypeFileName(face);
  const std::string resourceName = ResourceFileName(face);
  std::optional<std::string> trueTypePath;
  if (!resourceFolder.empty()) {
    const std::string path = base::JoinPath(trueTypeFolder, trueTypeName);
    if (win::FileExists(path)) trueTypePath = path;
  } else {
    trueTypePath = Display().LocateFontFile(trueTypeName);
  }
  if (!trueTypePath) return false;

  if (face == ProgramFace::Thai || !resourceFolder.empty()) {
    const std::string folder = resourceFolder.empty() ? defaultFolder : resourceFolder;
    if (folder.empty()) return false;
    const std::string path = base::JoinPath(folder, resourceName);
    resourceFolder = folder;
    return RegisterResourceFile(path, *trueTypePath);
  }
  for (const std::string& candidate : ResourceCandidates(resourceName, defaultFolder)) {
    if (candidate.empty()) continue;
    if (RegisterResourceFile(candidate, *trueTypePath)) {
      resourceFolder = base::FolderOf(candidate);
      return true;
    }
  }
  resourceFolder.clear();
  return false;
}

bool IsFontAvailable(ProgramFace face) {
  const ProbeFont probe{ProgramFaceName(face), PROOF_QUALITY};
  if (!probe.dc || !probe.selected) return false;
  if (face == ProgramFace::Thai) return probe.IsNamed(ProgramFaceName(face));
  return probe.IsTrueType() && probe.IsNamed(ProgramFaceName(face));
}

std::string GetFontVersion(std::string_view name) {
  constexpr DWORD kHeadTable = 0x64616568;  // "head", as GetFontData takes a tag
  constexpr size_t kHeadStart = 8;          // version, then the revision as two 16-bit numbers
  for (int i = 0; i < kFacesWithCopies; ++i) {
    // An empty name is a prefix of the first stem, so it names the ANSI face.
    if (base::StartsWithIgnoringCase(RowOf(ProgramFace(i)).fileStem, name)) {
      name = RowOf(ProgramFace(i)).name;
      break;
    }
  }
  const ProbeFont probe{name, DEFAULT_QUALITY};
  const bool thai = ProgramFaceNamed(name) == ProgramFace::Thai;
  if (!probe.selected || !(probe.IsTrueType() || thai) || !probe.IsNamed(name)) return {};
  std::array<uint8_t, kHeadStart> head{};
  if (GetFontData(probe.dc, kHeadTable, 0, head.data(), head.size()) != head.size()) return {};
  base::ByteReader in{head, base::ByteOrder::Big};
  in.U32();
  const unsigned major = in.U16();
  return base::Format("%u.%u", major, unsigned{in.U16()});
}

}  // namespace terminal
