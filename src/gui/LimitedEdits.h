// Edits with a length limit that counts the UTF-8 bytes of their text, as the settings and the
// files hold it, not its characters. A text that the program puts in may be longer than the
// limit: the edit shows it whole and takes edits that make it no longer, as a limited edit
// control does.
#pragma once

#include <QPlainTextEdit>
#include <QValidator>

class QLineEdit;

namespace orv::gui {

// Refuses a text longer than its limit in bytes (no limit when 0) and, for a digits-only edit,
// any character other than 0-9.
class ByteLimitValidator : public QValidator {
  Q_OBJECT

 public:
  ByteLimitValidator(int limit, bool digitsOnly, QObject* parent);
  State validate(QString& input, int& pos) const override;
  // The limit for a text the program puts in: the nominal one, or the text's own length.
  void FitTo(const QString& text);

 private:
  int nominal_;
  int limit_;
  bool digitsOnly_;
};

// Gives a line edit its validator; `maxBytes` 0 sets no limit.
void LimitLineEdit(QLineEdit* edit, int maxBytes, bool digitsOnly);
// Puts a text into a line edit, fitting its limit (if any) to a longer text.
void SetLimitedText(QLineEdit* edit, const QString& text);

// A multi-line edit that refuses typed text beyond its limit instead of cutting the text, and
// pastes only what fits.
class LimitedTextEdit : public QPlainTextEdit {
 public:
  explicit LimitedTextEdit(int maxBytes, QWidget* parent = nullptr);
  // Puts in a text, fitting the limit to a longer one.
  void SetText(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // The longest start of `text` that fits in place of the selection, never splitting a
  // character.
  QString Fitting(const QString& text) const;

  int nominal_;
  int limit_;
};

}  // namespace orv::gui
