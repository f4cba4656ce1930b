#pragma once

#include "FakeDialogs.h"
#include "ui/mainwindow/Main.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tarnelle::ui::testing {

// A main window with scripted dialogs, a PDF printer and its settings file in a temporary
// folder: no test touches a real printer queue or the user's files.
class MainFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path("out.pdf"));
    }

    // A scripted answer no dialog asked for means the command under test took another path
    // than the test meant: that fails the test too.
    void TearDown() override
    {
        EXPECT_TRUE(dialogs.allAnswered()) << dialogs.unansweredDescription();
    }

    TMainForm &form()
    {
        if (!m_form)
            m_form = std::make_unique<TMainForm>(dialogs, printer, path("quendle.ini"));
        return *m_form;
    }

    void closeForm()
    {
        if (m_form)
            m_form->close();
        m_form.reset();
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QByteArray readFile(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Opens a file through the Open command as the user would choose it in the dialog.
    void openFile(const QString &fileName)
    {
        dialogs.openAnswers.push_back(fileName);
        form().OpenBitBtnClick();
    }

    QTemporaryDir dir;
    FakeDialogs dialogs;
    QPrinter printer { QPrinter::HighResolution };
    RecordingErrorDisplay errors;

private:
    std::unique_ptr<TMainForm> m_form;
};

} // namespace tarnelle::ui::testing
