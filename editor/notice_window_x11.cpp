/*
 * Draws a text notice as a child of a given X window, through libxcb functions looked up at run
 * time. Showing it opens a connection of its own, reads the parent's depth, creates the window,
 * paints it and maps it; a resize changes the size and paints afresh. Painting draws the lines
 * into a new pixmap and makes that the window's background. Requests are only queued until a
 * flush, so showing, resizing and destroying each flush after their last request.
 */
#include "editor/notice_window_x11.h"

#include <xcb/xcb.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>

namespace lirex {

namespace {

// The libxcb functions the notice needs, resolved once per process.
struct XcbFunctions {
  // decltype takes each pointer's type from the xcb header without creating a link-time reference
  // to the library.
  decltype(&xcb_connect) connect;
  decltype(&xcb_connection_has_error) hasError;
  decltype(&xcb_disconnect) disconnect;
  decltype(&xcb_flush) flush;
  decltype(&xcb_generate_id) generateId;
  decltype(&xcb_get_geometry) getGeometry;
  decltype(&xcb_get_geometry_reply) getGeometryReply;
  decltype(&xcb_create_window) createWindow;
  decltype(&xcb_destroy_window) destroyWindow;
  decltype(&xcb_map_window) mapWindow;
  decltype(&xcb_configure_window) configureWindow;
  decltype(&xcb_change_window_attributes) changeWindowAttributes;
  decltype(&xcb_clear_area) clearArea;
  decltype(&xcb_create_pixmap) createPixmap;
  decltype(&xcb_free_pixmap) freePixmap;
  decltype(&xcb_create_gc) createGc;
  decltype(&xcb_change_gc) changeGc;
  decltype(&xcb_free_gc) freeGc;
  decltype(&xcb_poly_fill_rectangle) fillRectangles;
  decltype(&xcb_image_text_8) imageText;
  decltype(&xcb_poll_for_event) pollForEvent;
};

// The pointer type is deduced from the table member passed in, so the cast follows the member's
// declaration; false when the library lacks the name.
template <class Function>
bool resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// Null when libxcb or one of its functions is missing. The static initialiser runs once, so a
// failure is remembered as well. NoticeWindow::show checks for null before it makes a connection
// or a window, which is why the other members use the result unchecked.
const XcbFunctions* xcb() {
  static const XcbFunctions* functions = []() -> const XcbFunctions* {
    static XcbFunctions table{};
    // Kept loaded for the process's life: windows may outlive any one view.
    void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    // The chain stops at the first missing name and leaves the later entries null, so an
    // incomplete table is not handed out.
    const bool complete =
        resolve(library, "xcb_connect", table.connect) && resolve(library, "xcb_connection_has_error", table.hasError) &&
        resolve(library, "xcb_disconnect", table.disconnect) && resolve(library, "xcb_flush", table.flush) &&
        resolve(library, "xcb_generate_id", table.generateId) &&
        resolve(library, "xcb_get_geometry", table.getGeometry) &&
        resolve(library, "xcb_get_geometry_reply", table.getGeometryReply) &&
        resolve(library, "xcb_create_window", table.createWindow) &&
        resolve(library, "xcb_destroy_window", table.destroyWindow) &&
        resolve(library, "xcb_map_window", table.mapWindow) &&
        resolve(library, "xcb_configure_window", table.configureWindow) &&
        resolve(library, "xcb_change_window_attributes", table.changeWindowAttributes) &&
        resolve(library, "xcb_clear_area", table.clearArea) &&
        resolve(library, "xcb_create_pixmap", table.createPixmap) &&
        resolve(library, "xcb_free_pixmap", table.freePixmap) && resolve(library, "xcb_create_gc", table.createGc) &&
        resolve(library, "xcb_change_gc", table.changeGc) && resolve(library, "xcb_free_gc", table.freeGc) &&
        resolve(library, "xcb_poly_fill_rectangle", table.fillRectangles) &&
        resolve(library, "xcb_image_text_8", table.imageText) &&
        resolve(library, "xcb_poll_for_event", table.pollForEvent);
    return complete ? &table : nullptr;
  }();
  return functions;
}

// Colours as 24-bit TrueColor pixels, the visual of every current X server.
constexpr uint32_t kBackgroundPixel = 0x1d2126;
constexpr uint32_t kTitlePixel = 0xf2f4f7;
constexpr uint32_t kTextPixel = 0xb8c0cc;
constexpr int16_t kMargin = 24;
constexpr int16_t kLineHeight = 20;
// image_text_8 draws at most 255 bytes.
constexpr size_t kLongestLine = 255;

}  // namespace

// Owns the X connection and closes it when destroyed, also on the early returns of show.
struct NoticeWindow::Connection {
  xcb_connection_t* connection;
  // The parent window's depth, which paint gives to its pixmaps; 0 until show has read it.
  uint8_t depth;
  ~Connection() { xcb()->disconnect(connection); }
  // Errors of the unchecked requests arrive as events; nobody wants them.
  void discardEvents() const {
    while (xcb_generic_event_t* event = xcb()->pollForEvent(connection)) std::free(event);
  }
};

std::unique_ptr<NoticeWindow> NoticeWindow::show(uint32_t parent, int32_t width, int32_t height,
                                                 std::vector<std::string> lines) {
  const XcbFunctions* x = xcb();
  if (!x || parent == 0) return nullptr;
  xcb_connection_t* raw = x->connect(nullptr, nullptr);
  // Wrapped before the error check, because xcb_connect returns an object even when it fails, and
  // that one has to be disconnected too.
  std::unique_ptr<Connection> connection(new Connection{raw, 0});
  if (!raw || x->hasError(raw)) return nullptr;
  // The window takes the parent's depth, so that the background pixmap
  // (which must match it) works whatever visual the host chose.
  xcb_get_geometry_reply_t* geometry = x->getGeometryReply(raw, x->getGeometry(raw, parent), nullptr);
  // An unknown parent id ends here as well, since an error reply also gives null. No window exists
  // yet, so dropping the connection is all the cleanup needed.
  if (!geometry) return nullptr;
  connection->depth = geometry->depth;
  std::free(geometry);
  const uint32_t window = x->generateId(raw);
  const uint32_t values[] = {kBackgroundPixel};
  // X refuses a window with a zero side, so a width or height of 0 or less becomes 1.
  x->createWindow(raw, XCB_COPY_FROM_PARENT, window, parent, 0, 0, static_cast<uint16_t>(std::max(width, 1)),
                  static_cast<uint16_t>(std::max(height, 1)), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                  XCB_CW_BACK_PIXEL, values);
  std::unique_ptr<NoticeWindow> notice(new NoticeWindow(std::move(connection), window, std::move(lines)));
  // Painted before it is mapped, so the text is already the background when the window first
  // appears.
  notice->paint(width, height);
  x->mapWindow(raw, window);
  x->flush(raw);
  return notice;
}

NoticeWindow::NoticeWindow(std::unique_ptr<Connection> connection, uint32_t window, std::vector<std::string> lines)
    : connection(std::move(connection)), window(window), lines(std::move(lines)) {}

// The body runs before the members are destroyed, so the connection is still open for these
// requests and closes afterwards.
NoticeWindow::~NoticeWindow() {
  xcb_connection_t* raw = connection->connection;
  if (pixmap) xcb()->freePixmap(raw, pixmap);
  xcb()->destroyWindow(raw, window);
  xcb()->flush(raw);
}

void NoticeWindow::resize(int32_t width, int32_t height) {
  xcb_connection_t* raw = connection->connection;
  // X reads the values in the order of the mask bits, lowest first: width, then height.
  const uint32_t size[] = {static_cast<uint32_t>(std::max(width, 1)), static_cast<uint32_t>(std::max(height, 1))};
  xcb()->configureWindow(raw, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
  paint(width, height);
  xcb()->flush(raw);
}

// Draws a complete new background and swaps it in. The requests stay queued; the caller flushes.
void NoticeWindow::paint(int32_t width, int32_t height) {
  const XcbFunctions* x = xcb();
  xcb_connection_t* raw = connection->connection;
  const auto w = static_cast<uint16_t>(std::max(width, 1));
  const auto h = static_cast<uint16_t>(std::max(height, 1));
  const uint32_t previous = pixmap;
  pixmap = x->generateId(raw);
  x->createPixmap(raw, connection->depth, pixmap, window, w, h);
  const uint32_t gc = x->generateId(raw);
  // Foreground, then background, again in mask bit order. The background matters for the text:
  // image_text_8 fills the box behind the characters with it, so only the foreground changes from
  // line to line.
  uint32_t colours[] = {kBackgroundPixel, kBackgroundPixel};
  x->createGc(raw, gc, pixmap, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND, colours);
  const xcb_rectangle_t all{0, 0, w, h};
  x->fillRectangles(raw, pixmap, gc, 1, &all);
  // The baseline of the text, not its top. The title sits at 24 + 20 = 44; a double step after it
  // puts the second line at 84, and the next ones at 104 and 124.
  int16_t y = kMargin + kLineHeight;
  for (size_t i = 0; i < lines.size(); ++i) {
    const uint32_t foreground[] = {i == 0 ? kTitlePixel : kTextPixel};
    x->changeGc(raw, gc, XCB_GC_FOREGROUND, foreground);
    const std::string& line = lines[i];
    // The length is cut to 255 before it is narrowed to 8 bits; otherwise a line of 256 bytes
    // would wrap to length 0.
    x->imageText(raw, static_cast<uint8_t>(std::min(line.size(), kLongestLine)), pixmap, gc, kMargin, y, line.data());
    y = static_cast<int16_t>(y + kLineHeight * (i == 0 ? 2 : 1));
  }
  x->freeGc(raw, gc);
  const uint32_t background[] = {pixmap};
  x->changeWindowAttributes(raw, window, XCB_CW_BACK_PIXMAP, background);
  // A width and height of 0 reach to the window's far edges, so the whole window is redrawn from
  // the new pixmap. Setting the attribute alone changes nothing on screen.
  x->clearArea(raw, 0, window, 0, 0, 0, 0);
  // Released only after the window has taken the new pixmap; on the first paint there is no
  // previous one.
  if (previous) x->freePixmap(raw, previous);
  connection->discardEvents();
}

}  // namespace lirex
