// A report over a database query, on both engines: the pipeline streams the query
// unidirectionally from its first row (even when the caller had opened and moved it),
// totals of numeric columns are exact, pictures come from a blob column and check marks
// from a text column.
#include "database/database.h"
#include "database/query.h"
#include "engine/format/displayformat.h"
#include "engine/report.h"
#include "forms/querypipeline.h"
#include "tests/support/testdb.h"

#include <QBuffer>
#include <QtTest>

using testsupport::TestDb;

class TestQueryPipeline : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { testsupport::addEngineColumn(); }
    void reportOverQuery();
};

void TestQueryPipeline::reportOverQuery() {
    QFETCH_GLOBAL(db::Engine, engine);
    auto t = TestDb::create(engine, false);

    QImage logo(4, 3, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    QVERIFY(logo.save(&buf, "PNG"));
    const QString hex = QString::fromLatin1(png.toHex());
    const QString blob = engine == db::Engine::SQLite ? QStringLiteral("X'%1'").arg(hex)
                                                      : QStringLiteral("decode('%1', 'hex')").arg(hex);
    t->exec(QStringLiteral("CREATE TABLE korva.rpt_teste (i INTEGER, grupo INTEGER, valor NUMERIC(15,2), "
                           "ativo CHAR(1), logo BYTEA)"));
    t->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
                           "INSERT INTO korva.rpt_teste SELECT i, i / 100, "
                           "CASE WHEN i % 500 = 0 THEN 99999999999.99 ELSE (i % 7) * 0.01 END, "
                           "CASE WHEN i % 2 = 0 THEN 'S' ELSE 'N' END, %1 FROM n")
                .arg(blob));
    auto database = t->adoptInto();

    rpt::Report report;
    report.loadLayoutData(R"J({"name": "q", "groups": [{"name": "g", "field": "GRUPO"}], "bands": [
        {"type": "groupHeader", "group": "g", "height": 6, "items": [
          {"type": "image", "field": "LOGO", "width": 8, "height": 6},
          {"type": "checkBox", "name": "mark", "field": "ATIVO", "left": 10, "width": 3, "height": 3}]},
        {"type": "detail", "height": 4, "items": [{"type": "dbText", "field": "VALOR", "width": 40}]},
        {"type": "groupFooter", "group": "g", "height": 5, "items": [
          {"type": "dbCalc", "field": "VALOR", "format": "0.00", "left": 100, "width": 60}]},
        {"type": "summary", "height": 5, "items": [
          {"type": "dbCalc", "name": "total", "field": "VALOR", "width": 60},
          {"type": "dbCalc", "name": "rows", "function": "count", "left": 70, "width": 20}]}]})J");

    db::Query q;
    q.setText(
        QStringLiteral("select i, grupo, valor, ativo, logo from korva.rpt_teste where i >= :primeiro order by i"));
    q.param(QStringLiteral("PRIMEIRO")).setInteger(1);
    q.open(); // the caller opened it and moved on: the report still starts at the first row
    q.next();
    q.next();
    forms::QueryPipeline rows(q);
    report.setPipeline(&rows);

    // Expected, in ten-thousandths, per group and in all.
    QMap<int, qint64> byGroup;
    qint64 total = 0;
    for (int i = 1; i <= 2500; ++i) {
        const qint64 v = i % 500 == 0 ? 999999999999900LL : qint64(i % 7) * 100;
        byGroup[i / 100] += v;
        total += v;
    }
    for (int run = 0; run < 2; ++run) { // the second run reads the query again from the top
        QVERIFY(report.generate());
        QVERIFY(q.unidirectional());
        QCOMPARE(report.item("rows")->value().toLongLong(), 2500);
        QCOMPARE(report.item("total")->amount().scaled, total);
        QStringList footers, expected;
        int images = 0;
        QList<bool> marks;
        const rpt::Document &doc = report.document();
        for (int p = 0; p < doc.pageCount(); ++p)
            for (const rpt::Primitive &prim : doc.pages[size_t(p)].prims) {
                if (prim.kind == rpt::PrimKind::Text && qAbs(prim.rect.left() - 110) < 0.01)
                    footers << prim.text;
                if (prim.kind == rpt::PrimKind::Image)
                    ++images;
                if (prim.kind == rpt::PrimKind::Check)
                    marks << prim.flag;
            }
        for (auto it = byGroup.constBegin(); it != byGroup.constEnd(); ++it)
            expected << rpt::formatNumber(rpt::currencyVariant(app::Currency{it.value()}), "0.00", QLocale());
        QCOMPARE(footers, expected);
        QCOMPARE(images, 26);
        QCOMPARE(doc.images.size(), size_t(1)); // one picture, stored once
        QCOMPARE(doc.images[0].size(), QSize(4, 3));
        QCOMPARE(marks.size(), 26);
        QCOMPARE(marks.at(0), false); // group 0 starts at row 1 ("N")
        QCOMPARE(marks.at(1), true);  // group 1 starts at row 100 ("S")
    }
    database.reset();
}

QTEST_MAIN(TestQueryPipeline)
#include "tst_querypipeline.moc"
