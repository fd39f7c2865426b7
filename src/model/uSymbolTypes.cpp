/*
 * Draws user-defined symbols in place of the normal shapes and keeps the pictures for the next
 * repaint. drawUserSymbol finds the type by id, gets a character picture or a file image through
 * one of two caches, and stretches it into the rectangle. The caches, the type list and the
 * message queue share one TUserSymbolState. An unreadable GIF is queued during drawing, and
 * showPendingUserSymbolMessages reports it later.
 */
#include "model/uSymbolTypes.h"

#include "foundation/uCanvas.h"
#include "foundation/uMessageDialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QTimer>

#include <map>
#include <set>

namespace {

TUserSymbolState &state()
{
    return userSymbols();
}

// One timer serves a whole batch, as flushScheduled stays set until the messages are shown.
// Without an application object the queue waits for a direct call.
void scheduleMessages()
{
    TUserSymbolState &s = state();
    if (s.flushScheduled || !QCoreApplication::instance())
        return;
    s.flushScheduled = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] { showPendingUserSymbolMessages(); });
}

// A failure is cached too, as a null image, so a file that appears later stays unseen while its
// entry exists. The reference holds because std::map entries do not move.
const QImage &fileImage(const QString &file)
{
    TUserSymbolState &s = state();
    const auto found = s.images.find(file);
    if (found != s.images.end())
        return found->second;
    QImage image;
    if (QFileInfo(file).isFile()) {
        if (file.endsWith(QLatin1String(".gif"))) {
            image = QImage(file, "GIF");
            if (image.isNull() && s.reportedGifFiles.insert(file).second) {
                s.pendingGifMessages.push_back(file);
                scheduleMessages();
            }
        } else {
            image = QImage(file);
        }
    }
    return s.images.emplace(file, image).first->second;
}

const QImage &characterImage(const QString &fontName, QChar character, int width)
{
    TUserSymbolState &s = state();
    // The line breaks keep the parts apart: joined directly, font "F1" with '2' at width 30 and
    // font "F" with '1' at width 230 would both give "F1230".
    const QString key =
        fontName + QLatin1Char('\n') + character + QLatin1Char('\n') + QString::number(width);
    const auto found = s.characters.find(key);
    if (found != s.characters.end())
        return found->second;
    QImage image(width, width, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        TPainterCanvas canvas(&image);
        TFont font = canvas.font();
        font.Name = fontName;
        font.Height = -width;
        font.Color = clBlack;
        canvas.setFont(font);
        canvas.setBkMode(bkTransparent);
        canvas.setTextAlign(taCenter | taTop);
        const QString text(character);
        canvas.textOut(width / 2, (width - canvas.textHeight(text)) / 2, text);
    }
    return s.characters.emplace(key, image).first->second;
}

} // namespace

TUserSymbolState &userSymbols()
{
    static TUserSymbolState symbols;
    return TScopedInstance<TUserSymbolState>::installedOr(symbols);
}

std::vector<TSymbolTypes> &SymbolTypes()
{
    return state().types;
}

// The pointer goes into the types vector, so adding or removing types can invalidate it.
const TSymbolTypes *findSymbolType(int id)
{
    for (const TSymbolTypes &type : state().types)
        if (type.fID == id)
            return &type;
    return nullptr;
}

bool drawUserSymbol(TCanvas &canvas, const TRect &rect, eSexes sex, int id)
{
    const TSymbolTypes *type = findSymbolType(id);
    if (!type)
        return false;
    // Must match the order of both arrays below: male, female, unknown.
    const int sexIndex = sex == male ? 0 : sex == female ? 1 : 2;
    if (type->fKind == stChar) {
        const QChar chars[] = {type->fMaleChar, type->fFemaleChar, type->fUnknownSexChar};
        const int width = rect.Right - rect.Left;
        if (width <= 0)
            return true;
        canvas.stretchDraw(rect, characterImage(type->fDescription, chars[sexIndex], width));
        return true;
    }
    if (type->fKind == stFile) {
        const QString files[] = {type->fMaleSymbol, type->fFemaleSymbol, type->fUnknownSexSymbol};
        const QString &file = files[sexIndex];
        if (file.isEmpty())
            return false;
        const QImage &image = fileImage(file);
        if (image.isNull())
            return false;
        canvas.stretchDraw(rect, image);
        return true;
    }
    return false;
}

void showPendingUserSymbolMessages()
{
    TUserSymbolState &s = state();
    // Reset before any dialog opens, so a GIF that fails meanwhile can schedule a new timer.
    s.flushScheduled = false;
    // Taken first: a message may run the event loop, and a repaint may queue more.
    const std::vector<QString> files = std::move(s.pendingGifMessages);
    s.pendingGifMessages.clear();
    for (std::size_t i = 0; i < files.size(); ++i)
        showMessageDialog(QStringLiteral("Loading gif file"),
                          QStringLiteral("Invalid gif file"),
                          QStringLiteral("Ask the administrator to amend the file"));
}
