#pragma once
// The window's two boxes behind one interface, so that tests can record
// what the user would have been shown instead of opening modal boxes.

#include <QPointer>
#include <QString>
#include <QWidget>

class Dialogs {
public:
    virtual ~Dialogs();
    // A box with the text, no icon and one "OK" button.
    virtual void message(const QString &text) = 0;
    // A box with the stop icon and one "OK" button; the text is shown with
    // its full stop (withFullStop).
    virtual void error(const QString &text) = 0;
};

// The real modal boxes, captioned with the application's name and centred
// on the screen. While the owner window is on the screen they belong to it:
// the desktop keeps them over it.
class BoxDialogs : public Dialogs {
public:
    explicit BoxDialogs(QWidget *owner = nullptr) : owner_(owner) {}
    void message(const QString &text) override;
    void error(const QString &text) override;

private:
    QWidget *owner() const;

    QPointer<QWidget> owner_;
};

// Another Dialogs' boxes, shown under the arrow cursor: a box opened in the
// middle of an action waits for the user, not for the program, so it must
// not show the action's wait cursor.
class ArrowOverBoxes : public Dialogs {
public:
    explicit ArrowOverBoxes(Dialogs &boxes) : boxes_(boxes) {}
    void message(const QString &text) override;
    void error(const QString &text) override;

private:
    Dialogs &boxes_;
};

// The message of an error as the error box shows it: a full stop is added
// when the last character's code lies above that of ".".
QString withFullStop(const QString &message);

// The application title from the program's file path: the file name without
// its folder, cut before its first ".", every character after the first
// lowered.
QString applicationTitle(const QString &filePath);
