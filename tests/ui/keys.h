// Keys as a person presses them: the widget gets the press and the release,
// with the key's code where Qt has one and its text always.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>
#include <string>

namespace px::test {

inline int KeyOf(QChar c) {
  const char16_t u = c.unicode();
  if (u >= 'a' && u <= 'z') return Qt::Key_A + (u - 'a');
  return u < 0x80 ? u : 0;  // Qt's codes of the ASCII keys are their characters
}

inline void Key(QWidget* target, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

inline void Type(QWidget* target, const QString& text) {
  for (QChar c : text) Key(target, KeyOf(c), QString(c));
}

inline void PressEnter(QWidget* target) { Key(target, Qt::Key_Return); }

inline std::string S(const QString& text) { return text.toStdString(); }

}  // namespace px::test
