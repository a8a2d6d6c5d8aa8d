#include "platform/ui/pack/HtmlLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QTextDocument>

namespace vespera::ui {

HtmlLabel::HtmlLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Links reachable with Tab and Enter; the label itself is not a text field.
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
    setOpenExternalLinks(false);
    // The label activates links on mouse release and on Enter; the mouse
    // case is reported at the press already (below), so only keys count here.
    connect(this, &QLabel::linkActivated, this, [this](const QString &target) {
        if (!m_inMouseRelease)
            emit anchorClicked(target);
    });
}

void HtmlLabel::setHtml(const QString &html)
{
    m_html = html;
    // Links blue, not underlined on hover: the label's own style does the rest.
    setText(QStringLiteral("<style>a { color: #0000ff; }</style>") + html);
}

void HtmlLabel::mousePressEvent(QMouseEvent *event)
{
    // The target under the pointer, found the way the label lays out its
    // text: no document margin, word wrap at the width of the contents.
    QTextDocument doc;
    doc.setDefaultFont(font());
    doc.setDocumentMargin(0);
    QTextOption option = doc.defaultTextOption();
    option.setAlignment(alignment());
    option.setWrapMode(QTextOption::WordWrap);
    doc.setDefaultTextOption(option);
    doc.setHtml(text());
    doc.setTextWidth(contentsRect().width());
    const QPointF at = event->position() - contentsRect().topLeft();
    const QString target = doc.documentLayout()->anchorAt(at);
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && !target.isEmpty())
        emit anchorClicked(target);
}

void HtmlLabel::mouseReleaseEvent(QMouseEvent *event)
{
    m_inMouseRelease = true;
    QLabel::mouseReleaseEvent(event);
    m_inMouseRelease = false;
}

} // namespace vespera::ui
