#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <vector>

// Tells whether a scheduled shot's screen differs enough from the last saved
// picture's screen to be worth writing. It keeps a small fingerprint per tile
// of 16 x 16 pixels of the last saved screen (16 bytes per tile, 130 KB at
// 1920x1080), never a copy of the picture, and compares the grabbed screen
// (before the watermark and the pointer are drawn) tile by tile against it.
//
// Changes are judged against the last saved screen, not the previous tick,
// so small changes add up: text typed a few characters a tick changes more
// tiles tick by tick until they pass the share, and a picture is written.
// What comes and goes (a blinking caret, a pointer moving away) never adds
// up, as the tiles are equal again once it is gone.
//
// The share is kChangedShare of the compared area: 2 %. A caret (2 x 20 px)
// touches at most 4 tiles, a panel clock with the date (about 200 x 24 px)
// at most 42, a pointer moved across the screen (its old and new places,
// 32 x 32 px each) at most 18: together under 0.8 % of 1920x1080 and 1.6 %
// of 1366x768. The smallest window worth a picture, a dialog of 320 x 240
// px, covers 3.7 % of 1920x1080; a video area, a document scrolled or a
// window opened covers far more. Three lines of text typed into an editor
// (600 x 16 px each, up to 76 tiles a line) pass it together.
class ChangeDetector final {
public:
    static constexpr int kTile = 16;
    static constexpr double kChangedShare = 0.02;

    enum class Verdict {
        Skip,    // too little changed: write nothing
        First,   // nothing saved yet, or the screen changed size
        Forced,  // the last saved picture is as old as the longest wait allowed
        Changed, // enough of the screen changed
    };
    struct Judgement {
        Verdict verdict = Verdict::First;
        double changedShare = 0; // of the compared area, 0..1
        bool save() const { return verdict != Verdict::Skip; }
    };

    // Judges a scheduled shot. `grabbed` is the screen as grabbed (32 bits
    // per pixel; other formats are converted), `excluded` the part of it
    // left out of the comparison (the program's own window; empty for
    // none), `nowMs` a steady clock in milliseconds, `keepEveryMinutes` the
    // longest time without a saved picture. Costs one pass over the pixels;
    // encodes nothing. The fingerprints are kept for Accept.
    Judgement Judge(const QImage& grabbed, const QRect& excluded, qint64 nowMs,
                    int keepEveryMinutes);
    // The judged screen was written: it is now the one compared against.
    void Accept(qint64 nowMs);
    // A picture was written without being judged (a shot asked for by the
    // user): remember its screen.
    void Remember(const QImage& grabbed, qint64 nowMs);
    // Forgets the saved screen: the next shot is written.
    void Reset();

private:
    struct Print {
        quint64 sum = 0;
        quint64 weighted = 0;
        bool operator==(const Print& o) const { return sum == o.sum && weighted == o.weighted; }
        bool operator!=(const Print& o) const { return !(*this == o); }
    };
    void Fingerprint(const QImage& image);

    QSize m_savedSize;
    std::vector<Print> m_saved;
    QSize m_currentSize;
    std::vector<Print> m_current;
    qint64 m_savedAtMs = 0;
    bool m_haveSaved = false;
};
