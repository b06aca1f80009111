// Wrapping of Meal-Master directions.
#include "mealmaster/mmwrap.h"

namespace kostmo {

// Copies the text piece by piece, and each round takes one line off the front of rest. The loop
// runs while rest is longer than the width, so a round has at least 78 characters to look at.
QString wrapDirections(const QString& text)
{
    constexpr int width = kDirectionsWidth;
    if (text.size() <= width)
        return text;

    const QLatin1String crlf("\r\n");
    QString out;
    out.reserve(text.size() + text.size() / width * 2 + 2);
    QStringView rest(text);
    for (;;) {
        // One character wider than a line, so 77 characters plus their line feed pass unbroken.
        const QStringView window = rest.left(width + 1);
        const QStringView head = window.left(width);
        if (window.endsWith(QLatin1Char('\n'))) {
            out += window;
            rest = rest.mid(window.size());
        } else if (const qsizetype lf = head.lastIndexOf(QLatin1Char('\n')); lf >= 0) {
            out += rest.left(lf + 1);
            rest = rest.mid(lf + 1);
        } else if (const qsizetype sp = head.lastIndexOf(QLatin1Char(' ')); sp >= 0) {
            out += rest.left(sp);
            out += crlf;
            rest = rest.mid(sp + 1);
        } else {
            // One run longer than the line: break it after the width, keeping a character whole.
            qsizetype cut = width;
            // A pair straddling the limit moves to the next line whole, leaving 76 characters
            // here.
            if (rest.at(cut - 1).isHighSurrogate() && rest.at(cut).isLowSurrogate())
                --cut;
            out += rest.left(cut);
            out += crlf;
            rest = rest.mid(cut);
        }
        if (rest.size() <= width) {
            out += rest;
            return out;
        }
    }
}

} // namespace kostmo
