#pragma once
// A small sales list for the engine's tests: regions, sellers, invoices with notes, sales
// and returns, and the handlers a report window would bind to the layout "vendas.json"
// (header texts, check marks, logo, and the balance of each total band).
#include "engine/report.h"

#include <QDate>
#include <QImage>
#include <QPainter>
#include <vector>

namespace salesdata {

struct Row {
    int region;
    QString regionName;
    int seller;
    QString sellerName;
    QDate date;
    int invoice;
    QString customer;
    QString notes;
    qint64 sales;   // cents
    qint64 returns; // cents
};

inline const QStringList &fields() {
    static const QStringList f = {"REGIAO", "REGIAO_NOME", "VENDEDOR", "VENDEDOR_NOME", "DATA",
                                  "NOTA",   "CLIENTE",     "OBS",      "VENDAS",        "DEVOLUCOES"};
    return f;
}

// perSeller rows for each of six sellers in three regions, ordered by region and seller.
// Seller 22 returns more than he sells, so his balance is negative.
inline std::vector<Row> rows(int perSeller) {
    struct Seller {
        int region;
        const char *regionName;
        int code;
        const char *name;
    };
    const Seller sellers[] = {{1, "Norte", 11, "Ana Souza"}, {1, "Norte", 12, "Bruno Lima"},
                              {2, "Sul", 21, "Carla Dias"},  {2, "Sul", 22, "Diego Rocha"},
                              {2, "Sul", 23, "Elisa Prado"}, {3, "Centro-Oeste", 31, "Fábio Reis"}};
    const char *customers[] = {"Mercearia São Jorge", "Padaria Pão Quente", "Auto Peças Central",
                               "Farmácia Bem Estar",  "Livraria do Saber",  "Loja Aurora"};
    quint32 seed = 12345;
    auto rnd = [&seed](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    std::vector<Row> out;
    int invoice = 1000;
    for (const Seller &s : sellers) {
        for (int i = 0; i < perSeller; ++i) {
            Row r;
            r.region = s.region;
            r.regionName = QString::fromUtf8(s.regionName);
            r.seller = s.code;
            r.sellerName = QString::fromUtf8(s.name);
            r.date = QDate(2026, 3, 1).addDays(i);
            r.invoice = ++invoice;
            r.customer = QString::fromUtf8(customers[rnd(6)]);
            r.sales = 1000 + qint64(rnd(2500000));
            r.returns = rnd(4) == 0 ? qint64(rnd(50000)) : 0;
            if (s.code == 22)
                r.returns = r.sales + 10000 + qint64(rnd(100000));
            if (i % 7 == 3)
                r.notes = QStringLiteral("Entrega parcelada em três vezes; o cliente pediu nota fiscal "
                                         "separada por lote e confirmação por telefone antes de cada envio.");
            else if (i % 5 == 1)
                r.notes = QStringLiteral("Retirada no balcão");
            out.push_back(r);
        }
    }
    return out;
}

// The rows as a pipeline would give them (amounts as reals, dates with a time of day).
inline void fill(rpt::MemoryPipeline &pipe, const std::vector<Row> &rows) {
    pipe.setFields(fields());
    pipe.clearRows();
    for (const Row &r : rows)
        pipe.addRow({r.region, r.regionName, r.seller, r.sellerName, QDateTime(r.date, QTime(0, 0)), r.invoice,
                     r.customer, r.notes.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(r.notes),
                     double(r.sales) / 100.0, double(r.returns) / 100.0});
}

inline QImage logo() {
    QImage img(300, 120, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(20, 60, 140));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(10, 10, 100, 100));
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("Arial"), 40, QFont::Bold));
    p.drawText(QRectF(10, 10, 100, 100), Qt::AlignCenter, QStringLiteral("V"));
    p.setPen(QColor(20, 60, 140));
    p.setFont(QFont(QStringLiteral("Arial"), 28, QFont::Bold));
    p.drawText(QRectF(120, 10, 180, 100), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Vendas"));
    return img;
}

// The balance (sales minus returns) of two amounts, exactly.
inline QVariant balance(const app::Currency &sales, const app::Currency &returns) {
    return rpt::currencyVariant(app::Currency{sales.scaled - returns.scaled});
}

// Binds what a report window would: header texts, marks, logo and the balances.
inline void bind(rpt::Report &report) {
    report.onBeforePrint([&report] {
        report.item("lbEmpresa")->setText(QStringLiteral("Empresa: ( 7) COMERCIAL EXEMPLO LTDA"));
        report.item("lbPeriodo")->setText(QStringLiteral("Período: 01/03/2026 a 31/03/2026"));
        report.item("ckAVista")->setChecked(true);
        report.item("ckPrazo")->setChecked(false);
        rpt::Item *logoItem = report.item("imgLogo");
        if (logoItem->tag() == 0) { // loaded once per report, like a company logo
            logoItem->setTag(1);
            logoItem->setImage(logo());
        }
    });
    report.onBandBeforePrint("detalhe", [&report] {
        report.item("varSaldoLinha")
            ->setValue(balance(rpt::toCurrency(report.fieldValue("VENDAS")),
                               rpt::toCurrency(report.fieldValue("DEVOLUCOES"))));
    });
    report.onBandBeforePrint("rodVendedor", [&report] {
        report.item("varSaldoVend")
            ->setValue(balance(report.item("sumVendasVend")->amount(), report.item("sumDevVend")->amount()));
    });
    report.onBandBeforePrint("rodRegiao", [&report] {
        report.item("varSaldoReg")
            ->setValue(balance(report.item("sumVendasReg")->amount(), report.item("sumDevReg")->amount()));
    });
    report.onBandBeforePrint("resumo", [&report] {
        report.item("varSaldoGeral")
            ->setValue(balance(report.item("sumVendas")->amount(), report.item("sumDev")->amount()));
    });
}

} // namespace salesdata
