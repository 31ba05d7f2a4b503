#pragma once

// The window's busy state: the hourglass pointer. A join and the add-all scan set
// it; the list-editing commands do nothing while it shows.
class BusyState {
public:
    virtual ~BusyState() = default;
    virtual bool isBusy() const = 0;
    virtual void setBusy(bool busy) = 0;
};
