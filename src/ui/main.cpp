#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Ovinta: the window is being built."));
    label.show();
    return app.exec();
}
