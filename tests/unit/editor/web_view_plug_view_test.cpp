// The plug view's host-facing rules, without attaching a web view: platform
// types, size limits, and an editor refused for want of a UI bundle.
#include "editor/editor_size.h"
#include "editor/web_view_plug_view.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Steinberg;

namespace lirex {
namespace {

// Stands in for the controller: it keeps the editor's error reports in order and ignores every
// other call.
class RecordingBridgeHost : public BridgeHost {
 public:
  void handleBridgeMessage(const char*, size_t) override {}
  void setBridgeSink(Sink) override {}
  void onEditorOpened() override {}
  void onEditorClosed() override {}
  // A null reason is stored as readable text, because building a std::string from a null pointer
  // is undefined.
  void onEditorError(const char* reason) override { errors.push_back(reason ? reason : "(none)"); }
  void setFolderChooser(FolderChooser) override {}
  void onFolderChosen(const std::optional<std::string>&) override {}
  std::vector<std::string> errors;
};

void noTick(void*) {}
const EditorCadence kNoCadence{noTick, nullptr};

TEST(EditorSize, LimitsMoveOnlyTheRightAndBottomEdges) {
  struct Row {
    ViewRect in;
    double scale;
    ViewRect out;
  };
  // At scale 1 the size stays within 480 x 360 and 1400 x 1000, and both limits are multiplied by
  // the scale. The first row is 300 x 200 at (10, 20), so it grows to 480 x 360 and its edges move
  // to 490 and 380. At scale 2, 720 x 560 is below the doubled minimum of 960 x 720.
  const Row rows[] = {
      {ViewRect(10, 20, 310, 220), 1, ViewRect(10, 20, 490, 380)},
      {ViewRect(0, 0, 2000, 1500), 1, ViewRect(0, 0, 1400, 1000)},
      {ViewRect(5, 5, 725, 565), 1, ViewRect(5, 5, 725, 565)},
      {ViewRect(0, 0, 720, 560), 2, ViewRect(0, 0, 960, 720)},
      {ViewRect(0, 0, 3000, 3000), 2, ViewRect(0, 0, 2800, 2000)},
  };
  for (const Row& row : rows) {
    ViewRect rect = row.in;
    limitEditorRect(rect, row.scale);
    EXPECT_EQ(rect.left, row.out.left);
    EXPECT_EQ(rect.top, row.out.top);
    EXPECT_EQ(rect.right, row.out.right) << row.in.getWidth() << " at scale " << row.scale;
    EXPECT_EQ(rect.bottom, row.out.bottom) << row.in.getHeight() << " at scale " << row.scale;
  }
}

TEST(WebViewPlugView, HostFacingRules) {
  // The host is declared before the view is created and outlives it, since the view is given its
  // address.
  RecordingBridgeHost host;
  IPlugView* view = createWebViewEditor(&host, kNoCadence, "/some/ui/root");
  ASSERT_NE(view, nullptr);
  ViewRect size;
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.getWidth(), 800);
  EXPECT_EQ(size.getHeight(), 560);
  EXPECT_EQ(view->canResize(), kResultTrue);

  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultFalse);
  EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);
  // Any non-null address will do as the parent here: the platform type is refused, so no window is
  // made in it. The next call swaps the fault, with a supported type and no parent.
  int parent = 0;
  EXPECT_EQ(view->attached(&parent, kPlatformTypeHWND), kResultFalse);
  EXPECT_EQ(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), kResultFalse);
  EXPECT_TRUE(host.errors.empty()) << "refused attachments create nothing";

  EXPECT_EQ(view->checkSizeConstraint(nullptr), kInvalidArgument);
  EXPECT_EQ(view->onSize(nullptr), kResultFalse);
  // A size beyond the limit is accepted but not kept as given: 5000 x 5000 is stored as 1400 x
  // 1000. The host learns the real size from getSize.
  ViewRect huge(0, 0, 5000, 5000);
  EXPECT_EQ(view->onSize(&huge), kResultTrue);
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.getWidth(), 1400);
  EXPECT_EQ(size.getHeight(), 1000);

  IPlugViewContentScaleSupport* scaling = nullptr;
  ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)), kResultOk);
  EXPECT_EQ(scaling->setContentScaleFactor(0.1f), kResultFalse);
  // The refused 0.1 left the scale at 1. Going to 2 rescales the size the view has now, 1400 wide
  // after onSize, and not the opening 800, hence 2800.
  EXPECT_EQ(scaling->setContentScaleFactor(2), kResultTrue);
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.getWidth(), 2800) << "the view grows with the scale";
  // queryInterface added a reference, so this one has to go first. The view's own release can then
  // reach 0, which also shows that no other reference was left behind.
  scaling->release();
  EXPECT_EQ(view->release(), 0u);
}

// The musician's zoom sizes the view as the host's content scale does, and
// the two multiply; a zoom the editor does not offer counts as none.
TEST(WebViewPlugView, OpensAtTheMusiciansZoom) {
  RecordingBridgeHost host;
  // The opening size of 800 x 560 is multiplied by the zoom: 1.5 gives 1200 x 840. The zooms 3 and
  // 0.5 are outside the offered range and open at the plain size, not at the nearest allowed zoom.
  const struct {
    double zoom;
    int32 width, height;
  } rows[] = {{1.5, 1200, 840}, {0.75, 600, 420}, {2, 1600, 1120}, {3, 800, 560}, {0.5, 800, 560}};
  for (const auto& row : rows) {
    IPlugView* view = createWebViewEditor(&host, kNoCadence, "/some/ui/root", row.zoom);
    ASSERT_NE(view, nullptr);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), row.width) << row.zoom;
    EXPECT_EQ(size.getHeight(), row.height) << row.zoom;
    ViewRect tiny(0, 0, 100, 100);
    EXPECT_EQ(view->checkSizeConstraint(&tiny), kResultTrue);
    // The zoom in effect is worked out from the expected width, because row.zoom is not in force
    // for the refused rows: 800 / 800 gives 1 for both. For 0.75 it is 600 / 800, and the smallest
    // width becomes 360.
    const double zoom = row.width / 800.0;
    EXPECT_EQ(tiny.getWidth(), static_cast<int32>(480 * zoom + 0.5)) << "the limits grow with the zoom " << row.zoom;
    view->release();
  }
}

TEST(EditorSize, RescaledFromOneScaleToAnother) {
  // Only the size is multiplied by the ratio of new to old scale, 800 x 560 by 1.25; the left edge
  // stays at 10.
  const ViewRect grown = rescaledEditorRect(ViewRect(10, 20, 810, 580), 1, 1.25);
  EXPECT_EQ(grown.left, 10);
  EXPECT_EQ(grown.getWidth(), 1000);
  EXPECT_EQ(grown.getHeight(), 700);
  const ViewRect shrunk = rescaledEditorRect(ViewRect(0, 0, 1400, 1000), 2, 1);
  EXPECT_EQ(shrunk.getWidth(), 700);
  EXPECT_EQ(shrunk.getHeight(), 500);
  // The limits applied are those of the new scale. With the old minimum of 480 the result could
  // not come down to 360, and in the next case the old maximum of 1400 would stop the growth to
  // 2800.
  const ViewRect limited = rescaledEditorRect(ViewRect(0, 0, 480, 360), 1, 0.75);
  EXPECT_EQ(limited.getWidth(), 360) << "the smallest size shrinks with the scale";
  const ViewRect capped = rescaledEditorRect(ViewRect(0, 0, 1400, 1000), 1, 2);
  EXPECT_EQ(capped.getWidth(), 2800);
}

TEST(WebViewPlugView, NoEditorWithoutUiBundle) {
  RecordingBridgeHost host;
  ::testing::internal::CaptureStderr();
  // An empty root and a missing host are both refused with a null view and the same line on
  // standard error.
  EXPECT_EQ(createWebViewEditor(&host, kNoCadence, ""), nullptr);
  EXPECT_EQ(createWebViewEditor(nullptr, kNoCadence, "/some/ui/root"), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "lirex-plugin-shell: no UI bundle found; editor disabled\n"
            "lirex-plugin-shell: no UI bundle found; editor disabled\n");
  // One entry for two refusals: the second call had no host to report to.
  EXPECT_EQ(host.errors, std::vector<std::string>{"no ui bundle in plugin"});
}

}  // namespace
}  // namespace lirex
