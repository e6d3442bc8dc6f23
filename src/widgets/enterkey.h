#pragma once

class QEvent;
class QObject;

// Watches the key events of fields that act on Enter when it is released,
// and tells which release completes an Enter pressed in the same field. The
// release of the Enter that closed a message box lands on the field under
// it; acting on that one would repeat the action, and its warning, forever.
// Auto-repeated key events are not counted.
class EnterRelease
{
public:
    // True for the release of Return or keypad Enter that follows its press
    // in watched; call it from the event filter with every event of the field.
    bool completes(const QObject* watched, const QEvent* event);

private:
    const QObject* m_pressedIn = nullptr;
};
