// The picture control and the file dialog of the headless desktop.
#include <gtest/gtest.h>

#include <string>

#include "os/automation.h"
#include "os/controls.h"
#include "os/dialog.h"
#include "os/headless.h"
#include "os/headless_gtest.h"

namespace {

class Pictures : public os::HeadlessTest {};

// Checks the picture control's rules: it starts with no image (size 0 by 0), takes an image only
// when the pixel list covers width times height, refuses controls of other kinds, and reads pixels
// row by row. For example, 3 by 2 needs 6 pixels, so a list of 3 is refused.
TEST_F(Pictures, HoldsTheImageAScreenPutsThereAndTakesNoFocus) {
  const os::DialogTemplate t = os::DialogTemplate("Scan").row().edit(401, "Name", 10).picture(410, "Page");
  os::Hwnd dlg = os::createDialog(t, 0);
  ASSERT_NE(dlg, 0);
  os::Hwnd pic = os::dlgItem(dlg, 410);
  EXPECT_EQ(os::kind(pic), os::Kind::Picture);
  // Only the edit is a tab stop, so the picture stays out of the tab order and cannot take focus.
  EXPECT_EQ(os::tabStops(dlg), std::vector<os::Hwnd>{os::dlgItem(dlg, 401)});
  EXPECT_EQ(os::pictureSize(pic), (os::Size{0, 0}));

  EXPECT_FALSE(os::setPicture(pic, os::Image{3, 2, {1, 2, 3}})) << "fewer pixels than its size";
  EXPECT_FALSE(os::setPicture(os::dlgItem(dlg, 401), os::Image{1, 1, {1}})) << "an edit shows no image";
  ASSERT_TRUE(os::setPicture(pic, os::Image{3, 2, {1, 2, 3, 4, 5, 6}}));
  EXPECT_EQ(os::pictureSize(pic), (os::Size{3, 2}));
  // Pixels are stored row after row: (2,0) is index 2, value 3, and (0,1) is index 1*3+0 = 3,
  // value 4.
  EXPECT_EQ(os::picturePixel(pic, 2, 0), 3u);
  EXPECT_EQ(os::picturePixel(pic, 0, 1), 4u);
  // A column of 3 or a row of -1 lies outside the 3 by 2 image and reads as 0 rather than failing.
  EXPECT_EQ(os::picturePixel(pic, 3, 0), 0u) << "outside the image";
  EXPECT_EQ(os::picturePixel(pic, 0, -1), 0u);

  // An empty image is accepted and clears the control, so picture() then returns nullptr.
  ASSERT_TRUE(os::setPicture(pic, os::Image{}));
  EXPECT_EQ(os::picture(pic), nullptr);
}

// The automation calls report the same size through out-parameters and give LTL_E_WRONG_KIND for
// an id whose control is not a picture.
TEST_F(Pictures, AutomationReadsThePictureAndScriptsTheFileDialog) {
  const os::DialogTemplate t = os::DialogTemplate("Scan").row().edit(401, "Name", 10).picture(410);
  os::Hwnd dlg = os::createDialog(t, 0);
  ASSERT_TRUE(os::setPicture(os::dlgItem(dlg, 410), os::Image{3, 2, {1, 2, 3, 4, 5, 6}}));
  int width = 0, height = 0;
  EXPECT_EQ(ltl_picture_size(dlg, 410, &width, &height), LTL_OK);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  EXPECT_EQ(ltl_picture_size(dlg, 401, &width, &height), LTL_E_WRONG_KIND);

  // An answer queued through automation is used by the next open-file dialog whose title matches.
  EXPECT_EQ(ltl_expect_file("/data/scan.png", "Add Image"), LTL_OK);
  os::FileDialogSpec spec;
  spec.title = "Add Image";
  EXPECT_EQ(os::desktop().openFileName(spec), "/data/scan.png");
}

TEST(HeadlessFileDialog, AnsweredFromTheScriptAndRecorded) {
  os::HeadlessDesktop desk;
  std::vector<std::string> failures;
  desk.setFailureHook([&](const std::string& m) { failures.push_back(m); });
  // Two answers are queued in order: a path for "Add Image", then a cancel (nullopt) with no
  // title.
  desk.expectFile("/data/scan.png", "Add Image").expectFile(std::nullopt);
  os::FileDialogSpec spec;
  spec.title = "Add Image";
  spec.filter = "Images (*.png)";
  EXPECT_EQ(desk.openFileName(spec), "/data/scan.png");
  EXPECT_EQ(desk.openFileName(spec), std::nullopt);
  // Both answered dialogs are recorded, each with its caption and the path given as input.
  ASSERT_EQ(desk.transcript().size(), 2u);
  EXPECT_EQ(desk.transcript()[0].kind, os::EntryKind::FileDialog);
  EXPECT_EQ(desk.transcript()[0].caption, "Add Image");
  EXPECT_EQ(desk.transcript()[0].input, "/data/scan.png");
  EXPECT_TRUE(failures.empty());

  // Nobody scripted it: a failure, and the dialog is cancelled.
  EXPECT_EQ(desk.openFileName(spec), std::nullopt);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("unscripted file dialog: \"Add Image\""), std::string::npos) << failures[0];
}

}  // namespace
