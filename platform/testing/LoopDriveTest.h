#pragma once

#include "platform/testing/LoopDrive.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace Testing {

// A test on disks of its own: it enters the loop drives' mount namespace before anything
// it tests starts a thread, keeps the images in a folder of its own, and is skipped where
// no disk can be mounted.
class LoopDriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_drives = std::make_unique<LoopDrives>(m_images.path());
        if (!m_drives->available()) {
            GTEST_SKIP() << m_drives->whyNot().toStdString();
        }
    }

    // `name` in the test's folder, beside the images.
    QString at(const QString& name) const { return m_images.filePath(name); }

    QTemporaryDir m_images;
    std::unique_ptr<LoopDrives> m_drives;
};

} // namespace Testing
