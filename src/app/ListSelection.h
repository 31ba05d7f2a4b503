#pragma once

// The file list's selection and view, as the editing commands need them.
// Positions run from 1 to the entry count.
class ListSelection {
public:
    virtual ~ListSelection() = default;
    // The position of the selected entry; 0 when none is selected.
    virtual int selectedPosition() const = 0;
    virtual void select(int position) = 0;
    // Scrolls the least needed to show the entry.
    virtual void scrollIntoView(int position) = 0;
    // Gives the list the keyboard focus.
    virtual void focusList() = 0;
};
