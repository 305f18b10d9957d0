// The picture on the fifth tab opens at full size in the viewer.
#include "app/ufrmMain.h"
#include "app/ufrmMainUi.h"

#include "ui/ImageLabel.h"
#include "ui/ufrmBigImg.h"

void TfrmMain::img1Click() {
    // The viewer gets its own copy of the picture itself, not of the
    // stretched view.
    LoadPromptPicture(*ui);
    m_bigImg->ShowPicture(ui->img1->pixmap());
}
