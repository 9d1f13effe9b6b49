#pragma once

#include "app/data/AppDefaults.h"
#include "app/shell/tests/ShellFixture.h"
#include "platform/testing/FaultInjectingVfs.h"

// A window whose document's connections go through a disk that fails when told, with no
// guided set-up in front of it.
class FaultyDiskShellTest : public ShellTesting::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        defaults->setValue(Tessery::DefaultsKey::guidedImport, false);
        Tessery::DocumentEnvironment environment;
        environment.vfs = QString::fromUtf8(Testing::FaultInjectingVfs::name);
        useEnvironment(environment);
    }

    // Declared before the application's documents go, so it outlives their connections.
    Testing::FaultInjectingVfs disk;
};
