#pragma once
// A catalog test (CatalogFixture) whose file calls go to the host until the test arms a fault
// (files/fault_injection.hpp); nothing armed outlives the test.
#include "files/fault_injection.hpp"
#include "tests/support/catalog_fixture.hpp"

class FaultInjectionFixture : public CatalogFixture {
protected:
    void SetUp() override {
        CatalogFixture::SetUp();
        fault_injection::clear();
    }
    void TearDown() override {
        fault_injection::clear();
        CatalogFixture::TearDown();
    }
};
