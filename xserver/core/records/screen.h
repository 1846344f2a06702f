// The one screen: its facts, and the procedures through which the core reaches the layers that
// draw. A slot that nobody filled does nothing.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "xserver/core/protocol/setup.h"
#include "xserver/core/records/colormap.h"
#include "xserver/core/records/gc.h"
#include "xserver/core/records/window.h"
#include "xserver/core/region/region.h"
#include "xserver/core/scheduler/wait_handlers.h"
#include "xserver/core/support/dev_privates.h"
#include "xserver/core/support/hook.h"

namespace xserver {

struct ClientRec;

struct DepthRec {
  uint8_t depth = 0;
  std::vector<VisualID> visuals;
};

enum class SaveUnderSupport : uint8_t { None, Native, ThroughBackingStore };
enum class PaintWhat : uint8_t { Background, Border };
enum class SaverAction : uint8_t { On, Off, Force, Cycle };
enum class Guarantee : uint8_t { Nothing, VisibleBacking };

// Memory that a pixmap record is to describe.
struct PixmapLayout {
  int width = 0;
  int height = 0;
  int depth = 0;
  int bitsPerPixel = 0;
  size_t bytesPerLine = 0;
  uint8_t* data = nullptr;
};

// A scratch GC of depth 1 and one of each allowed depth.
inline constexpr size_t kScratchGCSlots = 9;

struct ScreenRec {
  int myNum = 0;  // the screen's index in screenInfo
  XID id = kNone;
  int16_t width = 0;
  int16_t height = 0;
  int16_t mmWidth = 0;
  int16_t mmHeight = 0;
  int16_t minInstalledCmaps = 1;
  int16_t maxInstalledCmaps = 1;
  BackingStore backingStoreSupport = BackingStore::NotUseful;
  SaveUnderSupport saveUnderSupport = SaveUnderSupport::None;
  uint8_t rootDepth = 0;
  uint8_t rootBitsPerPixel = 0;  // of the bitmaps that hold drawables of the root depth
  std::vector<DepthRec> allowedDepths;
  std::vector<VisualRec> visuals;
  VisualID rootVisual = kNone;
  XID defColormap = kNone;
  Pixel whitePixel = 0;
  Pixel blackPixel = 0;
  // Bit i + 1 is set while scratch GC i is lent out; all are set until the scratch GCs exist.
  uint32_t rgf = ~0u;
  std::array<GCRec*, kScratchGCSlots> GCperDepth{};  // null where the screen has fewer depths
  std::array<PixmapRef, 1> PixmapPerDepth;           // the default stipple
  void* devPrivate = nullptr;                        // the screen layer's own record
  // The window and GC private areas registered for the screen, and the size of a record with them.
  int WindowPrivateLen = 0;
  std::vector<unsigned> WindowPrivateSizes;
  unsigned totalWindowSize = sizeof(WindowRec);
  int GCPrivateLen = 0;
  std::vector<unsigned> GCPrivateSizes;
  unsigned totalGCSize = sizeof(GCRec);

  ScreenRec() = default;
  ScreenRec(const ScreenRec&) = delete;
  ScreenRec& operator=(const ScreenRec&) = delete;
  ~ScreenRec() { DestroyPrivateObjects(PrivateKind::Screen, devPrivates.data(), static_cast<int>(devPrivates.size())); }

  const VisualRec* FindVisual(VisualID id) const;

  // The procedures, in the order in which the screen layer fills them.
  Hook<void(ScreenRec&)> CloseScreen;
  Hook<void(SizeClass, uint16_t& width, uint16_t& height, ScreenRec&)> QueryBestSize;
  Hook<bool(ScreenRec&, SaverAction)> SaveScreen{true};
  // `area` is relative to the drawable. XYPixmap is asked for one plane at a time.
  Hook<void(DrawableRec&, Rect area, ImageFormat, Pixel planeMask, std::span<uint8_t> out)> GetImage;
  // The pixels of each span, which is relative to the drawable, one after the other as ZPixmap rows.
  Hook<void(DrawableRec&, std::span<const Span> spans, std::span<uint8_t> out)> GetSpans;
  Hook<void(ScreenRec&, const BoxRec&)> PointerNonInterestBox;
  // Before the area of the drawable is read.
  Hook<void(DrawableRec&, int x, int y, int width, int height)> SourceValidate;

  // Windows.
  Hook<bool(WindowRec&)> CreateXWindow{true};
  Hook<bool(WindowRec&)> DestroyWindow{true};
  Hook<bool(WindowRec&, int x, int y)> PositionWindow{true};
  Hook<bool(WindowRec&, Mask changes)> ChangeWindowAttributes{true};
  Hook<bool(WindowRec&)> RealizeWindow{true};
  Hook<bool(WindowRec&)> UnrealizeWindow{true};
  Hook<void(WindowRec& parent, WindowRec* child, ValidateKind)> ValidateTree;
  Hook<void(WindowRec& parent, WindowRec* child, ValidateKind)> PostValidateTree;
  Hook<void(WindowRec&, RegionRec& exposed, RegionRec* otherExposed)> WindowExposures;
  Hook<void(WindowRec&, const RegionRec&, PaintWhat)> PaintWindowBackground;
  Hook<void(WindowRec&, const RegionRec&, PaintWhat)> PaintWindowBorder;
  Hook<void(WindowRec&, Point oldOrigin, RegionRec& oldRegion)> CopyWindow;
  Hook<void(WindowRec&, int x, int y, int width, int height, bool exposures)> ClearToBackground;
  Hook<void(WindowRec&, int dx, int dy)> ClipNotify;

  // Pixmaps.
  Hook<PixmapRef(ScreenRec&, int width, int height, int depth)> CreatePixmap;
  Hook<void(PixmapRec&)> DestroyPixmap;  // the last reference is gone

  // Backing store. A returned region is what remains to be exposed.
  Hook<void(WindowRec&, RegionRec& obscured, int dx, int dy)> SaveDoomedAreas;
  Hook<std::optional<RegionRec>(WindowRec&, RegionRec& exposed)> RestoreAreas;
  Hook<void(WindowRec& source, DrawableRec& destination, GCRec&, RegionRec& exposed, const CopyRec&, Pixel plane)>
      ExposeCopy;
  Hook<std::optional<RegionRec>(WindowRec&, int dx, int dy, RegionRec* oldClip, int oldX, int oldY)>
      TranslateBackingStore;
  Hook<std::optional<RegionRec>(WindowRec&, int x, int y, int width, int height, bool exposures)> ClearBackingStore;
  Hook<void(WindowRec&, GCRec&, Guarantee)> DrawGuarantee;

  // Fonts and cursors.
  Hook<bool(ScreenRec&, FontRec&)> RealizeFont{true};
  Hook<bool(ScreenRec&, FontRec&)> UnrealizeFont{true};
  Hook<void(ScreenRec&, const BoxRec&)> ConstrainCursor;
  Hook<void(ScreenRec&, CursorRec*, const BoxRec& hotBox, BoxRec& limits)> CursorLimits;
  Hook<bool(ScreenRec&, CursorRec*)> DisplayCursor{true};
  Hook<bool(ScreenRec&, CursorRec&)> RealizeCursor{true};
  Hook<bool(ScreenRec&, CursorRec&)> UnrealizeCursor{true};
  Hook<void(ScreenRec&, CursorRec&, bool displayed)> RecolorCursor;
  Hook<bool(ScreenRec&, int x, int y, bool generateEvent)> SetCursorPosition{true};

  // Graphics contexts.
  Hook<bool(GCRec&)> CreateGC;

  // Colormaps.
  Hook<bool(ColormapRec&)> CreateColormap{true};
  Hook<void(ColormapRec&)> DestroyColormap;
  Hook<void(ColormapRec&)> InstallColormap;
  Hook<void(ColormapRec&)> UninstallColormap;
  Hook<std::vector<XID>(ScreenRec&)> ListInstalledColormaps;
  Hook<void(ColormapRec&, std::span<const ColorItem>)> StoreColors;
  Hook<void(Rgb&, const VisualRec&)> ResolveColor;

  // Regions, for the layers that reach them through the screen. A region is always valid: Append unites and
  // Validate has nothing left to do. InstallRegionProcedures fills them.
  Hook<RegionRec(const BoxRec* box)> RegionCreate;  // empty without a box
  Hook<void(RegionRec&, const BoxRec* box)> RegionInit;
  Hook<void(RegionRec& destination, const RegionRec& source)> RegionCopy;
  Hook<void(RegionRec&)> RegionDestroy;
  Hook<void(RegionRec&)> RegionUninit;
  Hook<void(RegionRec& result, const RegionRec&, const RegionRec&)> Intersect;
  Hook<void(RegionRec& result, const RegionRec&, const RegionRec&)> Union;
  Hook<void(RegionRec& result, const RegionRec& minuend, const RegionRec& subtrahend)> Subtract;
  Hook<void(RegionRec& result, const RegionRec&, const BoxRec& box)> Inverse;
  Hook<void(RegionRec&, const BoxRec&)> RegionReset;
  Hook<void(RegionRec&, int dx, int dy)> TranslateRegion;
  Hook<::xserver::RectIn(const RegionRec&, const BoxRec&)> RectIn;
  Hook<bool(const RegionRec&, int x, int y, BoxRec* box)> PointInRegion;
  Hook<bool(const RegionRec&)> RegionNotEmpty;
  Hook<void(RegionRec&)> RegionEmpty;
  Hook<BoxRec(const RegionRec&)> RegionExtents;
  Hook<bool(RegionRec& destination, const RegionRec& source)> RegionAppend;
  Hook<bool(RegionRec&, bool* overlapped)> RegionValidate;
  Hook<std::optional<RegionRec>(PixmapRec&)> BitmapToRegion;  // none when memory is short
  Hook<RegionRec(std::span<const Rect>)> RectsToRegion;
  // A null or empty region sends NoExpose.
  Hook<void(ClientRec&, const RegionRec*, XID drawable, int major, int minor)> SendGraphicsExpose;

  // Around each wait for the sockets, before the handlers that the layers register, and after them.
  Hook<void(ScreenRec&, void* data, WaitRequest&)> BlockHandler;
  Hook<void(ScreenRec&, void* data, int result, SocketSet& readable)> WakeupHandler;
  void* blockData = nullptr;
  void* wakeupData = nullptr;

  // One word for each screen private index.
  std::vector<DevUnion> devPrivates;

  Hook<bool(ScreenRec&)> CreateScreenResources;  // never called
  // Describes memory that the caller has as a pixmap; none is installed where pixmaps cannot lie in such memory.
  Hook<bool(PixmapRec&, const PixmapLayout&)> ModifyPixmapHeader;
  PixmapRef pScratchPixmap;  // a spare pixmap record; GetScratchPixmapHeader lends it

  // Window trees.
  Hook<void(WindowRec&)> MarkWindow;
  Hook<bool(WindowRec&, WindowRec* first, WindowRec** layerWindow)> MarkOverlappedWindows;
  Hook<bool(WindowRec&, WindowRec* first)> ChangeSaveUnder;
  Hook<void(WindowRec&, WindowRec* first)> PostChangeSaveUnder;
  Hook<void(WindowRec&, int x, int y, WindowRec* nextSib, ValidateKind)> MoveWindow;
  Hook<void(WindowRec&, int x, int y, int width, int height, WindowRec* nextSib)> ResizeWindow;
  Hook<WindowRec*(WindowRec&)> GetLayerWindow;
  Hook<void(WindowRec&)> HandleExposures;
  Hook<void(WindowRec&, WindowRec& oldParent)> ReparentWindow;
  Hook<void(WindowRec&)> SetShape;
  Hook<void(WindowRec&, int borderWidth)> ChangeBorderWidth;
  Hook<void(WindowRec& child, WindowRec& top, bool fromConfigure)> MarkUnrealizedWindow;
};

// How the rows of a ZPixmap of one depth are padded: a row of w pixels takes
// ((w + padRoundUp) >> padPixelsLog2) << padBytesLog2 bytes. Pixels of a size that is no power of two
// (notPower2) are padded through their bit count instead.
struct PaddingInfo {
  int padRoundUp = 0;     // pixels in a pad unit, less one
  int padPixelsLog2 = 0;  // log2 of the pixels in a pad unit
  int padBytesLog2 = 0;   // log2 of the bytes in a pad unit
  bool notPower2 = false;
  int bitsPerPixel = 0;
  int scanlinePad = 0;
};

inline constexpr int kMaxScreens = 1;
inline constexpr int kMaxDepth = 32;

struct ScreenInfo {
  BitOrder imageByteOrder = BitOrder::LsbFirst;
  uint8_t bitmapScanlineUnit = 8;
  uint8_t bitmapScanlinePad = 32;
  BitOrder bitmapBitOrder = BitOrder::MsbFirst;
  std::vector<PixmapFormat> formats;
  int arraySize = 1;  // the most screens there can be
  int numScreens = 0;
  int numVideoScreens = -1;  // until the screens are made; then their number
  ScreenRec* screen = nullptr;
};

extern ScreenInfo screenInfo;
// By depth; filled by AddScreen from the pixmap formats. A depth without a format pads like a bitmap.
extern PaddingInfo PixmapWidthPaddingInfo[kMaxDepth + 1];

// The root window of each screen, made for each generation; null outside one.
extern std::unique_ptr<WindowRec*[]> WindowTable;

inline ScreenRec& TheScreen() { return *screenInfo.screen; }

// Null outside a server generation.
inline WindowRec* RootWindow() { return WindowTable ? WindowTable[0] : nullptr; }
inline WindowRec* RootWindowOf(const ScreenRec& screen) { return WindowTable ? WindowTable[screen.myNum] : nullptr; }

// Fills the region slots with the region routines.
void InstallRegionProcedures(ScreenRec& screen);

using ScreenInitProc = bool (*)(int index, ScreenRec&, int argc, char** argv);
// Makes the screen and has `screenInit` fill it in. The screen's index, or -1 when a screen exists already, when
// there is no memory or when `screenInit` fails; then no screen is left behind.
int AddScreen(ScreenInitProc screenInit, int argc, char** argv);
void FreeScreen(ScreenRec& screen);

// From the pixmap format of the depth; the depth itself when there is none.
uint8_t BitsPerPixel(int depth);
// The padded length of one row of a ZPixmap image, and of one row of a bitmap plane.
size_t PixmapRowBytes(size_t width, int depth);
constexpr size_t BitmapRowBytes(size_t width) { return (width + 31) / 32 * 4; }

}  // namespace xserver
