// The captions beside the four switches of the sound settings window
// (Image1), drawn onto the window's paper.
#include "paint.h"

namespace picturegen {

void AddSoundSettings(std::vector<Picture>& out) {
  const char* captions[] = {"背景音乐", "游戏音效", "提示音", "更换背景"};
  const char* what[] = {"music", "game effects", "countdown alert", "table background"};
  for (int i = 0; i < 4; ++i) {
    const QString text = QString::fromUtf8(captions[i]);
    out.push_back({466 + i, 96, 24,
                   QString("sound settings caption: %1 (%2)").arg(text, what[i]),
                   [text](QPainter& p) {
                     TextStyle st;
                     st.fill = QColor(70, 40, 16);
                     st.shadow = QColor(255, 255, 255, 160);
                     st.shadowOffset = QPointF(1, 1);
                     DrawText(p, QRectF(0, 0, 96, 24), text, CjkFont(17, true), st);
                   }});
  }
}

}  // namespace picturegen
