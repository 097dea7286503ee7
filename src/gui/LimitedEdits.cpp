/*
 * Holds typed and pasted text to a UTF-8 byte limit: line edits through a validator, the
 * multi-line edit by measuring input before the base class or the cursor inserts it. Both keep a
 * nominal limit and a working one, which is reset only when the program puts in a text. So such
 * texts must go through SetLimitedText or SetText, or the limit stays fitted to an earlier text.
 */
#include "gui/LimitedEdits.h"

#include <algorithm>

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTextCursor>

namespace orv::gui {

namespace {

qsizetype Bytes(const QString& text) {
  return text.toUtf8().size();
}

int BytesOf(const QString& text) {
  return static_cast<int>(Bytes(text));
}

}  // namespace

ByteLimitValidator::ByteLimitValidator(int limit, bool digitsOnly, QObject* parent)
    : QValidator(parent), nominal_(limit), limit_(limit), digitsOnly_(digitsOnly) {}

QValidator::State ByteLimitValidator::validate(QString& input, int&) const {
  if (digitsOnly_ &&
      std::any_of(input.cbegin(), input.cend(), [](QChar c) { return c < u'0' || c > u'9'; })) {
    return Invalid;
  }
  if (limit_ > 0 && Bytes(input) > limit_)
    return Invalid;
  return Acceptable;
}

// With a nominal 10, a text of 14 bytes raises the limit to 14, and a later one of 5 brings it
// back to 10. A nominal 0 is left alone, as fitting it would turn "no limit" into one.
void ByteLimitValidator::FitTo(const QString& text) {
  if (nominal_ > 0)
    limit_ = std::max(nominal_, BytesOf(text));
}

void LimitLineEdit(QLineEdit* edit, int maxBytes, bool digitsOnly) {
  edit->setValidator(new ByteLimitValidator(maxBytes, digitsOnly, edit));
}

void SetLimitedText(QLineEdit* edit, const QString& text) {
  if (auto* validator =
          edit->findChild<ByteLimitValidator*>(QString(), Qt::FindDirectChildrenOnly)) {
    // Comes before setText, so that the validator already accepts the text when the edit checks
    // it.
    validator->FitTo(text);
  }
  edit->setText(text);
}

LimitedTextEdit::LimitedTextEdit(int maxBytes, QWidget* parent)
    : QPlainTextEdit(parent), nominal_(maxBytes), limit_(maxBytes) {}

void LimitedTextEdit::SetText(const QString& text) {
  setPlainText(text);
  limit_ = std::max(nominal_, BytesOf(toPlainText()));
}

QString LimitedTextEdit::Fitting(const QString& text) const {
  // A selection names its line breaks U+2029; the text holds each as one line feed.
  QString selected = textCursor().selectedText();
  // U+2029 takes three bytes in UTF-8 and a line feed one: left as it is, each selected break
  // would make the room two bytes too large.
  selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  selected.replace(QChar::LineSeparator, QLatin1Char('\n'));
  // With limit 10, 9 bytes held and 3 of them selected, 6 are kept and 4 are free: of "aéé" (1+2+2
  // bytes) "aé" fits.
  const qsizetype kept = Bytes(toPlainText()) - Bytes(selected);
  qsizetype room = limit_ - kept;
  qsizetype end = 0;
  while (end < text.size()) {
    const qsizetype width = text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    const qsizetype bytes = Bytes(text.mid(end, width));
    if (bytes > room)
      break;
    room -= bytes;
    end += width;
  }
  return text.left(end);
}

void LimitedTextEdit::keyPressEvent(QKeyEvent* event) {
  QString typed;
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    typed = QStringLiteral("\n");
  } else if (!event->text().isEmpty() && event->text().front().isPrint()) {
    typed = event->text();
  }
  // Editing keys and shortcuts go through; a character that does not fit is refused.
  if (!typed.isEmpty() && Fitting(typed).size() < typed.size()) {
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void LimitedTextEdit::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  const QString fitting = Fitting(commit);
  if (fitting.size() == commit.size()) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  QInputMethodEvent cut(event->preeditString(), event->attributes());
  cut.setCommitString(fitting, event->replacementStart(), event->replacementLength());
  QPlainTextEdit::inputMethodEvent(&cut);
}

void LimitedTextEdit::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr || !source->hasText())
    return;
  QString text = source->text();
  // The box holds plain text, where every kind of line break is one line feed.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // After the pairs, or each CR LF would become two line feeds.
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QString fitting = Fitting(text);
  // Leaves the selection standing when nothing fits.
  if (fitting.isEmpty())
    return;
  QTextCursor cursor = textCursor();
  cursor.insertText(fitting);
  setTextCursor(cursor);
  ensureCursorVisible();
}

}  // namespace orv::gui
