#pragma once

#include "join/JoinControls.h"
#include "support/FakeServices.h"

#include <QString>

#include <functional>
#include <vector>

// The window's controls as plain values. Every progress change is recorded, and
// `onProgress` lets a test act in the middle of a join (as a user would).
class FakeJoinControls : public JoinControls {
public:
    bool reduced = false;
    bool full = true;
    bool horizontal = true;
    bool vertical = false;
    int slider = 100;
    QString outputFolder;
    VectorFileList list;
    FakeBusyState busy;

    struct Progress {
        int value;
        QString text;
    };
    std::vector<Progress> progress;
    std::function<void(int value, const QString& text)> onProgress;

    bool reducedSizeSelected() const override { return reduced; }
    bool fullSizedSelected() const override { return full; }
    bool horizontalSelected() const override { return horizontal; }
    bool verticalSelected() const override { return vertical; }
    int sliderValue() const override { return slider; }
    QString outputFolderText() const override { return outputFolder; }
    const FileList& fileList() const override { return list; }
    BusyState& busyState() override { return busy; }
    void setProgress(int value, const QString& text) override {
        progress.push_back({value, text});
        if (onProgress) onProgress(value, text);
    }
};
