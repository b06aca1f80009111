// Test program entry: a QApplication, the German locale and GoogleTest.
#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

// Qt and fontconfig keep caches until exit; the sanitizer build checks memory errors, not leaks.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
