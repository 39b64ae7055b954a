#pragma once
// Generation: reads the pipeline once and lays the bands out into prepared pages.
#include "engine/format/displayformat.h"
#include "engine/generation/document.h"
#include "engine/generation/textmetrics.h"
#include "engine/report_p.h"

#include <QHash>
#include <QLocale>
#include <QVector>

namespace rpt {

class Generator {
public:
    // Generates into the report's prepared pages (d.doc); report hears the progress signal.
    Generator(Report &report, ReportPrivate &d, const ProgressFn &progress);
    // Fills the document. Returns false when the progress callback cancelled.
    bool run();
    // A field of the row being printed (Report::fieldValue).
    QVariant currentValue(const QString &field) const;

private:
    // A band laid out at its own origin, before it is placed on a page.
    struct Placed {
        Primitive prim;
        bool splittable = false; // a line of a stretching memo: may move to the next page
        bool stretches = false;  // a shape or rule following the band's height
    };
    struct BandImage {
        double height = 0;
        std::vector<Placed> prims;
    };
    struct Cancelled {};

    void printBand(Band *band, bool body = true);
    BandImage layOut(Band &band);
    void addText(BandImage &img, const Item &item, const QString &text, LateText late, bool figure);
    FontSpec fontToFit(const FontSpec &font, const QString &text, double widthMm);
    void place(BandImage img, bool body);
    void put(const BandImage &img, double y);
    void newPage();
    void startPage();
    void finishPage();
    void openGroups(int from);
    void closeGroups(int downTo);
    void accumulate();
    int breakLevel() const;
    QVariant fieldValue(const Item &item, const QString &field);
    int column(const QString &field) const;
    QString itemText(const Item &item, LateText *late, bool *figure);
    void tick(bool force);

    Report &m_r;
    ReportPrivate &m_d;
    Document &m_doc;
    ProgressFn m_progress;
    TextMetrics &m_tm;
    ValueFormatter m_formatter;

    Band *m_title = nullptr, *m_header = nullptr, *m_detail = nullptr, *m_summary = nullptr, *m_footer = nullptr;
    std::vector<Group *> m_groups;
    std::vector<Item *> m_calcs;

    struct FieldImage {
        QByteArray bytes;
        QImage image;
    };
    QHash<const Item *, FieldImage> m_fieldImages; // last picture read per image item
    QHash<QString, int> m_fieldIndex;              // lower-case name -> pipeline column
    mutable QHash<QString, int> m_columnByName;    // name as written -> column, -1 when none
    struct NamedColumn {
        QString name; // holds the name's text, so that no other name can come to share its place
        int column = -1;
    };
    mutable QHash<const QChar *, NamedColumn> m_columnByText; // a name's text in memory -> column
    std::vector<qint64> m_amountRow;                          // per column: the row whose amount m_amount holds
    std::vector<app::Currency> m_amount;
    QVector<QVariant> m_current, m_previous;
    const QVector<QVariant> *m_record = nullptr; // the row bands print from
    const RowSpan *m_span = nullptr;             // the row of the band being placed, if it prints one

    double m_y = 0, m_bodyBottom = 0;
    double m_bandHeight = 0; // design height of the band being laid out
    bool m_pageOpen = false;
    bool m_pageHasBody = false;
    bool m_inData = false;
    bool m_reprinting = false;
    int m_openCount = 0; // groups whose header has printed and footer not yet
    qint64 m_records = 0;
    qint64 m_total = -1;
};

} // namespace rpt
