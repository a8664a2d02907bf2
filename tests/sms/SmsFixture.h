#pragma once

#include "LoopbackGateway.h"
#include "support/ProgramFolderFixture.h"

#include <QStringList>
#include <QVariant>

// Rows written straight into the open main database, for any fixture.
// Stores the three gateway parts in the Options row.
void setGateway(const QVariant& part1, const QVariant& part2 = QString(), const QVariant& part3 = QString());
// A template of `type` in Category; `isDefault` is ON1, `active` ON2.
qint64 addTemplate(const QString& type, const QString& text, QVariant isDefault = {}, QVariant active = 1);

// A program folder with a loopback gateway and the main database open.
class SmsTest : public ProgramFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The usual test gateway: <base>/send?user=lib&to= <numbers> &msg= <message>
    void useLoopback();
    // Rows of Printing1 in SMS.mdb, each as m1, M2, m3, M4, FromDate, ToDate.
    QList<QStringList> logRows();

    LoopbackGateway gateway;
};
