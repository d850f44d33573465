#include "about/Unit2.h"

#include "about/BuiltInLogo.h"
#include "platform/picture/qt/QtPicture.h"
#include "ui_Unit2.h"

#include <QIcon>
#include <QPixmap>

#include <memory>

TForm2 *Form2 = nullptr;

namespace {

// The window's icon: the built-in logo at 64 x 64 in 256 colours.
QPixmap AboutIcon() {
  const QImage icon = about::BuiltInLogo()
                          .scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_Indexed8);
  return QPixmap::fromImage(icon);
}

} // namespace

TForm2::TForm2(QWidget *parent) : vcl::TForm(parent), ui(std::make_unique<Ui::TForm2>()) {
  vcl::TImage::RegisterFileFormat(QStringLiteral("bmp"), picture::LoadBitmapImage);
  ui->setupUi(this);
  // The text column starts a few pixels inside the picture box; keep the
  // labels' text above the picture.
  ui->Image1->lower();
  // The window is hidden at start-up and the first logo tick replaces the
  // built-in logo: it is decoded only if the window is shown first.
  ui->Image1->SetPicture(vcl::TImage::PictureMaker(about::BuiltInLogo));
  Load();
}

TForm2::~TForm2() = default;

const Ui::TForm2 &TForm2::Controls() const {
  for (vcl::TLabel *label : findChildren<vcl::TLabel *>())
    label->SizeToText();
  return *ui;
}

void TForm2::setVisible(bool visible) {
  // The icon is made for the first showing, before the window system sees
  // the window: one never shown needs none.
  if (visible && !testAttribute(Qt::WA_SetWindowIcon))
    setWindowIcon(AboutIcon());
  vcl::TForm::setVisible(visible);
}

void TForm2::ShowAbout() {
  if (isVisible() && !isMinimized())
    return;
  ShowInFront();
}

void TForm2::Timer1Timer() {
  const auto read = [](const std::string &fileName) {
    return vcl::TImage::ReadPictureFile(QString::fromStdString(fileName));
  };
  if (const auto picture = logoCycle_.Tick(read))
    ui->Image1->SetPicture(*picture);
}
