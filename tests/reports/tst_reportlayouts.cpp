// The two layouts of the report as the window prints them, on both engines: a small
// fixture of plain bank movements, printed to PDF in every reachable print-option state
// and read back with pdftotext: header lines, captions at their millimetres, the totals of
// every level and negative balances in parentheses.
#include "tests/reports/tst_reportwindow_support.h"

#include "data/Rotinas.h"
#include "hostdb/connection.h"
#include "hostdb/hostdb.h"
#include "reports/Controles.h"

#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace wintest;

namespace {

// Two groups with one ledger account each, and a movement without ledger account:
//   101 Vendas (group 1): debits 100.00 (cost object 1) and 30.00 (2), credit 50.00 (1)
//   201 Aluguel (group 2): credit 200.00 (1)
//   no ledger account: debit 10.00
// Company 7 is permitted and has no account.
void fixture(TestDb &t) {
    // Rows that others refer to by code come first: company before bank account, group before
    // ledger account, movements last. The report's totals follow from the five movements: debits
    // 100 + 30 + 10 = 140.00, credits 50 + 200 = 250.00, balance 250 - 140 = 110.00. The expected
    // strings of the tests are built on these numbers, so a changed amount here changes them too.
    for (const char *sql : {
             "INSERT INTO korva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Empresa Teste Ltda'), "
             "(7, 'Sete Comércio S.A.'), (123, 'Cento e Vinte e Três Ltda')",
             "INSERT INTO korva.empresas_permitidas (codigo_empresa) VALUES (1), (7), (123)",
             "INSERT INTO korva_fin.agencia (sequencial_agencia, codigo_banco, numero_agencia, nome) "
             "VALUES (1, 1, '0001', 'Centro')",
             "INSERT INTO korva_fin.conta_corrente (sequencial_conta_corrente, codigo_empresa, sequencial_agencia, "
             "numero_conta, nome, ativa) VALUES (1, 1, 1, 1000, 'Conta Movimento', 'S')",
             "INSERT INTO korva_ger.grupo_empenho (codigo_grupo_empenho, descricao) VALUES (1, 'Receitas'), "
             "(2, 'Despesas')",
             "INSERT INTO korva_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro, "
             "codigo_grupo_empenho) VALUES (101, 'Vendas', 1, 1, 1), (201, 'Aluguel', 1, 1, 2)",
             "INSERT INTO korva_ger.objeto_custo (codigo_objeto_custo, descricao, ativo) VALUES "
             "(1, 'Administração', 1), (2, 'Comercial', 1)",
             "INSERT INTO korva_fin.historico_bancario (codigo_historico_bancario, descricao, transferencia, "
             "transferencia_automatica, gera_movimento_contrapartida) VALUES (1, 'Lançamento', 0, 0, 0)",
             "INSERT INTO korva_fin.especie_movimento (codigo_especie_movimento, descricao, tipo) VALUES "
             "(1, 'Saída', 'D'), (2, 'Entrada', 'C')",
             "INSERT INTO korva_fin.movimento_bancario (sequencial_movimento_bancario, sequencial_conta_corrente, "
             "codigo_empresa, codigo_especie_movimento, codigo_historico, origem, documento, complemento, data, "
             "valor, codigo_empenho, codigo_objeto_custo) VALUES "
             "(1, 1, 1, 1, 1, 'B', 'DOC-1', 'Débito de cem', '2026-11-02 10:00:00', 100.00, 101, 1), "
             "(2, 1, 1, 1, 1, 'B', 'DOC-2', 'Débito de trinta', '2026-11-03 10:00:00', 30.00, 101, 2), "
             "(3, 1, 1, 2, 1, 'B', 'DOC-3', 'Crédito de cinquenta', '2026-11-04 10:00:00', 50.00, 101, 1), "
             "(4, 1, 1, 2, 1, 'B', 'DOC-4', 'Crédito de duzentos', '2026-11-05 10:00:00', 200.00, 201, 1), "
             "(5, 1, 1, 1, 1, 'B', 'DOC-5', 'Débito sem conta', '2026-11-06 10:00:00', 10.00, NULL, NULL)",
         })
        t.exec(QString::fromUtf8(sql));
    // The logo goes in as a bound value because it cannot be written in the plain SQL list above.
    // Only company 1 gets one; logoOncePerWindowAndLayout removes it and ends by putting the same
    // one back.
    t.connection().exec(QStringLiteral("UPDATE korva_fis.empresa SET logotipo = $1 WHERE codigo_empresa = 1"),
                        {hostdb::demoLogo(1)});
}

// A word known by its starting corner only, which is enough to check where a caption stands.
// Checks that need the whole box use Extensao.
struct Palavra {
    QString texto;
    double xMm, yMm; // from the page's top-left corner
};

// The words of the first page of a PDF with their positions (pdftotext -bbox).
QList<Palavra> palavras(const QString &pdf) {
    // Groups 1 and 2 are the left and top edges and group 3 is the text; the right and bottom
    // edges are matched without being captured. Being static, the expression is compiled once for
    // all calls.
    static const QRegularExpression re(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    const QString html = textoPdf(pdf, true);
    // Cutting at the first closing page tag keeps captions repeated on later pages out of the
    // list. Without such a tag indexOf gives -1, and left(-1) returns the whole text, so
    // everything is searched.
    const int fimPagina = html.indexOf(QStringLiteral("</page>"));
    QList<Palavra> out;
    auto it = re.globalMatch(html.left(fimPagina));
    while (it.hasNext()) {
        const auto m = it.next();
        QString t = m.captured(3);
        // The ampersand is decoded last. Decoded first, a printed "&lt;", which arrives as
        // "&amp;lt;", would turn into "&lt;" and then wrongly into "<".
        t.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        // PDF coordinates are in points, 72 to the inch of 25.4 mm: a word at 144 points stands at
        // 50.8 mm.
        out << Palavra{t, m.captured(1).toDouble() * 25.4 / 72.0, m.captured(2).toDouble() * 25.4 / 72.0};
    }
    return out;
}

// The text of a PDF with every run of blanks as one blank.
QString textoCorrido(const QString &pdf) {
    // Blanks and tabs collapse but line breaks stay. An expected text such as "Total 140.00 250.00
    // 110.00" therefore has to come out on one line, whatever the gaps between its columns.
    QString t = textoPdf(pdf);
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    t.replace(blanks, QStringLiteral(" "));
    return t;
}

// Every word of every page of a PDF, with its box in millimetres from the paper's top-left
// corner and the width of its page.
struct Extensao {
    // Holds the text as pdftotext writes it, with entities such as "&lt;" left undecoded, unlike
    // Palavra.
    QString texto;
    int pagina; // 1-based
    double xMinMm, yMinMm, xMaxMm, yMaxMm, larguraPaginaMm;
};
QList<Extensao> extensoes(const QString &pdf) {
    // One expression matches either the start of a page (group 1, its width) or a word (groups 2
    // to 6). The matches come in document order, so a word belongs to the last page tag seen
    // before it. Two separate searches would lose that link.
    static const QRegularExpression re(
        QStringLiteral("<page width=\"([\\d.]+)\"|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    constexpr double mm = 25.4 / 72.0;
    QList<Extensao> out;
    // Starts at 0 so that the first page tag makes it 1, before any word of that page is stored.
    int pagina = 0;
    double largura = 0;
    auto it = re.globalMatch(textoPdf(pdf, true));
    while (it.hasNext()) {
        const auto m = it.next();
        // Group 1 is filled only by the page alternative, so an empty one means that the match is
        // a word.
        if (!m.captured(1).isEmpty()) {
            ++pagina;
            largura = m.captured(1).toDouble() * mm;
            continue;
        }
        out << Extensao{m.captured(6),
                        pagina,
                        m.captured(2).toDouble() * mm,
                        m.captured(3).toDouble() * mm,
                        m.captured(4).toDouble() * mm,
                        m.captured(5).toDouble() * mm,
                        largura};
    }
    return out;
}

// The pairs of words of one page printed over each other: their boxes share more than a
// hair across and half the height of the lower one (the lines of a text only touch).
QStringList sobrepostas(const QList<Extensao> &ws) {
    // Compares each word with the later ones of its page, so a pair is reported once. The inner
    // loop stops at the first word of another page, which requires the list to be grouped by page,
    // as extensoes returns it.
    QStringList out;
    for (qsizetype i = 0; i < ws.size(); ++i)
        for (qsizetype j = i + 1; j < ws.size() && ws[j].pagina == ws[i].pagina; ++j) {
            const Extensao &a = ws[i], &b = ws[j];
            // The common stretch of two spans is the smaller end minus the larger start: 10 to 30
            // and 25 to 40 share 30 - 25 = 5 mm. Spans that lie apart give a negative number and
            // fail the test below.
            const double largura = qMin(a.xMaxMm, b.xMaxMm) - qMax(a.xMinMm, b.xMinMm);
            const double altura = qMin(a.yMaxMm, b.yMaxMm) - qMax(a.yMinMm, b.yMinMm);
            // Both conditions must hold. For boxes 4 mm and 3 mm high, the shared height has to
            // exceed 1.5 mm, so neighbouring lines whose boxes meet slightly are not reported, nor
            // are words that touch side by side.
            if (largura > 0.1 && altura > 0.5 * qMin(a.yMaxMm - a.yMinMm, b.yMaxMm - b.yMinMm))
                out << QStringLiteral("page %1: \"%2\" (%3 to %4 mm) and \"%5\" (%6 to %7 mm)")
                           .arg(a.pagina)
                           .arg(a.texto)
                           .arg(a.xMinMm, 0, 'f', 2)
                           .arg(a.xMaxMm, 0, 'f', 2)
                           .arg(b.texto)
                           .arg(b.xMinMm, 0, 'f', 2)
                           .arg(b.xMaxMm, 0, 'f', 2);
        }
    return out;
}

// Counts by searching again from one character after each hit, until indexOf gives -1. Searching
// for "(80.00)" with its parentheses keeps 180.00 or a positive 80.00 out of the count.
int ocorrencias(const QString &text, const QString &what) {
    int n = 0;
    for (int i = text.indexOf(what); i >= 0; i = text.indexOf(what, i + 1))
        ++n;
    return n;
}

} // namespace

// Each test opens a window on the current engine's fixture, sets its controls, prints through
// imprimir and checks the PDF's text or word boxes, or the items of the chosen layout. Tests that
// change rows of the database also restore them, because the expected totals of the others rest on
// the fixture.
class TstReportLayouts : public QObject {
    Q_OBJECT
    Ambiente amb;
    // Holds the printed PDFs; QTemporaryDir deletes the folder with its contents when the test
    // object is destroyed.
    QTemporaryDir dir;

    // The engine comes from the global data table, so this can be called only while a test, or
    // init before it, is running. The reference is for tests that change rows themselves.
    TestDb &db() {
        QFETCH_GLOBAL(db::Engine, engine);
        return amb.usar(engine, fixture);
    }

    // Prints the window's report to a PDF file (no printer installed) and returns its path.
    QString imprimir(TF_RResumoEmpenhoBancario *w, const QString &name) {
        // The engine's name goes into the file name to keep the two engines' output apart. The
        // rest of the name comes from the caller and must be usable in a path, which is why data
        // tags are rewritten before they get here.
        QFETCH_GLOBAL(db::Engine, engine);
        const QString file = dir.filePath(name + QLatin1Char('_') + db::engineName(engine) + QStringLiteral(".pdf"));
        // A file left by an earlier print must not pass for the new one. Both rows of originMarks,
        // for example, print to the name "marks".
        QFile::remove(file);
        imprimirPdf(w, file);
        return file;
    }

private slots:
    // The data of initTestCase is global in Qt Test: every test function, with all its own rows,
    // runs once for each engine row added here.
    void initTestCase_data() { testsupport::addEngineColumn(); }
    void initTestCase() { amb.iniciar(); }
    void cleanupTestCase() { amb.encerrar(); }
    // Runs before every test row and selects the engine's database, so tests that never call db()
    // themselves still open their window on the right one.
    void init() { db(); }

    // Every reachable state of the print options, in the layout it chooses: captions at
    // their places, the levels that print, and the balances (credits minus debits) of each.
    void printOptionStates_data() {
        // The first four columns are the boxes to set and paisagem is the layout they should lead
        // to. In the rows below, landscape goes with quebraConta off, except where accounts and
        // movements are off as well: that state prints in portrait.
        QTest::addColumn<bool>("contas");      // Exibir Contas Contábeis
        QTest::addColumn<bool>("lancamentos"); // Exibir Lançamentos
        QTest::addColumn<bool>("quebraConta"); // Quebrar por Conta Contábil
        QTest::addColumn<bool>("objetos");     // Quebrar por Objeto de Custo
        QTest::addColumn<bool>("paisagem");
        QTest::addColumn<QStringList>("presentes");
        // Texts that must not occur anywhere in the document. A text listed here shows that a
        // level or a caption is really left out, not merely unchecked.
        QTest::addColumn<QStringList>("ausentes");
        QTest::addColumn<int>("saldos80"); // how many totals read (80.00)
        // Every state ends in the same total, because the print options change the levels shown
        // and not the movements counted.
        const QStringList total{"Total 140.00 250.00 110.00"};
        // Two totals read (80.00), since account 101 is the only one in group 1: both have credits
        // of 50 minus debits of 130. The movement without ledger account gives 0 - 10 = (10.00).
        QTest::newRow("portrait, movements")
            << true << true << true << false << false
            << (total + QStringList{"Conta Contábil: 101 Vendas", "DOC-1", "Débito de cem", "Grupo: 1 Receitas",
                                    "130.00 50.00 (80.00)", "SEM EMPENHO!", "10.00 0.00 (10.00)"})
            << QStringList{"Objeto Custo:"} << 2;
        // Without movements an account shrinks to one line with its totals, and the captions of
        // the movement columns go away with them. Account and group still give (80.00) twice.
        QTest::newRow("portrait, no movements")
            << true << false << true << false << false
            << (total + QStringList{"101 Vendas 130.00 50.00 (80.00)", "Grupo: 1 Receitas"})
            << QStringList{"DOC-1", "Chave", "Documento"} << 2;
        // Here a group is a plain line, "1 Receitas", instead of a "Grupo: 1" heading with
        // accounts below it. With no account level left, (80.00) appears once.
        QTest::newRow("portrait, no ledger accounts")
            << false << false << false << false << false
            << (total + QStringList{"1 Receitas 130.00 50.00 (80.00)", "2 Despesas 0.00 200.00 200.00"})
            << QStringList{"DOC-1", "Vendas", "Grupo: 1", "Chave"} << 1;
        // Account 101 splits by cost object: 50 - 100 = (50.00) for object 1 and 0 - 30 = (30.00)
        // for object 2, which add up to the (80.00) of the account and of its group.
        QTest::newRow("portrait, cost objects")
            << true << true << true << true << false
            << (total + QStringList{"Objeto Custo: 1 Administração", "100.00 50.00 (50.00)", "30.00 0.00 (30.00)",
                                    "130.00 50.00 (80.00)"})
            << QStringList{} << 2;
        // The account has no heading or total of its own in this layout; its name still appears.
        // That leaves group 1 as the only source of (80.00).
        QTest::newRow("landscape, movements")
            << true << true << false << false << true
            << (total + QStringList{"DOC-1", "Vendas", "Grupo: 1 Receitas", "130.00 50.00 (80.00)"})
            << QStringList{"Conta Contábil: 101", "Objeto Custo:"} << 1;
        // The break by cost object shows the same (50.00) and (30.00) as in portrait, and the
        // group's total remains the single (80.00).
        QTest::newRow("landscape, cost objects")
            << true << true << false << true << true
            << (total + QStringList{"Objeto Custo: 2 Comercial", "30.00 0.00 (30.00)", "100.00 50.00 (50.00)"})
            << QStringList{} << 1;
    }
    void printOptionStates() {
        QFETCH(bool, contas);
        QFETCH(bool, lancamentos);
        QFETCH(bool, quebraConta);
        QFETCH(bool, objetos);
        QFETCH(bool, paisagem);
        QFETCH(QStringList, presentes);
        QFETCH(QStringList, ausentes);
        QFETCH(int, saldos80);
        // A new window for each row, with all four boxes set explicitly, so no state carries over
        // from the row before.
        Window w = abrirJanela();
        w->CheckBox3->setChecked(contas);
        w->CheckBox4->setChecked(lancamentos);
        w->ckbQuebraCContabil->setChecked(quebraConta);
        w->ckbxObjetoCusto->setChecked(objetos);
        // The layout is checked before printing, by comparing pointers: ppRelQuebraCContabil is
        // the landscape report, and ppReport2 is the portrait one.
        QCOMPARE(w->layoutEscolhido() == w->ppRelQuebraCContabil.get(), paisagem);
        // The data tag becomes a file name by turning each run of non-word characters into one
        // underscore: "portrait, no movements" gives "portrait_no_movements".
        const QString pdf =
            imprimir(w.get(), QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "_"));
        QVERIFY(QFileInfo::exists(pdf));
        const QString texto = textoCorrido(pdf);
        for (const QString &p : presentes)
            QVERIFY2(texto.contains(p), qPrintable(p + QStringLiteral("\n---\n") + texto));
        for (const QString &a : ausentes)
            QVERIFY2(!texto.contains(a), qPrintable(a + QStringLiteral("\n---\n") + texto));
        // An exact count, so a level printed twice fails just as a missing one does.
        QCOMPARE(ocorrencias(texto, QStringLiteral("(80.00)")), saldos80);
        // "SEM EMPENHO!" comes after every group with a code.
        if (contas)
            QVERIFY(texto.indexOf(QStringLiteral("SEM EMPENHO!")) > texto.lastIndexOf(QStringLiteral("Despesas")));

        // Captions and header lines at their millimetres (left margin 8 mm).
        const QList<Palavra> ws = palavras(pdf);
        // Positions are given from the corner of the printable area, 8 mm from the left and 6.35
        // mm from the top. "Empresa:" at 0.529, 16.933 is thus looked for at 8.529, 23.283 on the
        // paper, give or take 0.8 mm across and 1.5 mm down. The list holds single words, so a
        // caption of several words can be found only by one of them.
        auto lugar = [&](const QString &word, double leftMm, double topMm) {
            for (const Palavra &p : ws)
                if (p.texto == word && std::abs(p.xMm - 8 - leftMm) < 0.8 && std::abs(p.yMm - 6.35 - topMm) < 1.5)
                    return true;
            // On a miss, the places where the word does stand are reported in the same
            // margin-based measures, so they compare directly with the expected pair.
            QStringList seen;
            for (const Palavra &p : ws)
                if (p.texto == word)
                    seen << QStringLiteral("%1,%2").arg(p.xMm - 8).arg(p.yMm - 6.35);
            qWarning("%s not at %.3f,%.3f mm; seen at %s", qPrintable(word), leftMm, topMm, qPrintable(seen.join(' ')));
            return false;
        };
        QVERIFY(lugar(QStringLiteral("Empresa:"), 0.529, 16.933));
        QVERIFY(lugar(QStringLiteral("Org."), 0, 32.015));
        // The left edge of the columns is shared by both layouts, while the period, the title and
        // the amounts move right on the wider page: "Débito" goes from 129.382 to 213.122 mm.
        if (!paisagem) {
            QVERIFY(lugar(QStringLiteral("Período:"), 87.048, 21.167));
            QVERIFY(lugar(QStringLiteral("Bancário"), 91.017, 16.404));
            QVERIFY(lugar(QStringLiteral("Débito"), 129.382, 32.015));
            QVERIFY(lugar(QStringLiteral("Crédito"), 155.575, 32.015));
            // The caption of the movement columns exists in portrait only when movements print.
            // The landscape branch needs no such condition, because both landscape rows of the
            // table have them on.
            if (lancamentos)
                QVERIFY(lugar(QStringLiteral("Documento"), 37.835, 32.015));
        } else {
            QVERIFY(lugar(QStringLiteral("Período:"), 173.968, 21.167));
            QVERIFY(lugar(QStringLiteral("Bancário"), 177.937, 16.404));
            QVERIFY(lugar(QStringLiteral("Débito"), 213.122, 32.015));
            QVERIFY(lugar(QStringLiteral("Documento"), 37.835, 32.015));
            QVERIFY(lugar(QStringLiteral("Valor"), 261.805, 32.015));
        }
        QVERIFY(amb.errors.isEmpty());
        QVERIFY(amb.boxes.isEmpty());
    }

    // The header lines follow the filters: the company as its list shows it, the period
    // (an empty date read as open), the group, ledger and bank account chosen.
    void headerLines() {
        Window w = abrirJanela();
        // The list: "( 07)" with the blank of the sign; a code too long for its two digits
        // prints as the original engine prints it.
        QStringList empresas;
        // The items are compared in order, which also fixes the sorting by code and the place of
        // "<Todas>" at the end.
        for (int i = 0; i < w->DBLookupComboBox1->count(); ++i)
            empresas << w->DBLookupComboBox1->itemText(i);
        QCOMPARE(empresas, (QStringList{"( 01) Empresa Teste Ltda", "( 07) Sete Comércio S.A.",
                                        "(###) Cento e Vinte e Três Ltda", "<Todas>"}));
        // Taken from the same function at run time, as the name depends on where the test runs.
        const QString usuario = GetUsuario();
        // Printed before any filter is touched, so this text shows the window's starting state:
        // company 1, an open period and today as the base date.
        QString texto = textoCorrido(imprimir(w.get(), QStringLiteral("header_default")));
        for (const QString &line :
             {QStringLiteral("Empresa: ( 01) Empresa Teste Ltda"),
              QStringLiteral("Período: (início) a (fim) Data Base: ") + QDate::currentDate().toString("dd/MM/yyyy"),
              QStringLiteral("Grupo: < Todos >"), QStringLiteral("Conta Contábil: < Todos >"),
              QStringLiteral("Conta Corrente: 0 - <Todas>"), QStringLiteral("Usuário: ") + usuario})
            QVERIFY2(texto.contains(line), qPrintable(line + QStringLiteral("\n---\n") + texto));

        // Key 0 stands for "<Todas>". The end of the period, AdrockDateTimeEdit2, is left empty,
        // so the line must read "01/11/2026 a (fim)" although a start and a base date are set.
        w->DBLookupComboBox1->setKeyValue(0);
        w->AdrockDateTimeEdit1->setDate(QDate(2026, 11, 1));
        w->AdrockDateTimeEdit3->setDate(QDate(2026, 12, 31));
        sair(w->NumEdit1, QStringLiteral("1"));
        sair(w->NumEdit2, QStringLiteral("101"));
        // 1000 is the number of the bank account, not its sequential key, which is 1 in the
        // fixture.
        sair(w->NumEdit3, QStringLiteral("1000"));
        // The filters leave only the three movements of account 101: debits 100 + 30 = 130.00,
        // credit 50.00, balance (80.00). The header shows the names of group and ledger account,
        // but number and name for the bank account.
        texto = textoCorrido(imprimir(w.get(), QStringLiteral("header_filters")));
        for (const QString &line :
             {QStringLiteral("Empresa: <Todas>"), QStringLiteral("Período: 01/11/2026 a (fim) Data Base: 31/12/2026"),
              QStringLiteral("Grupo: Receitas"), QStringLiteral("Conta Contábil: Vendas"),
              QStringLiteral("Conta Corrente: 1000 - Conta Movimento"), QStringLiteral("Total 130.00 50.00 (80.00)")})
            QVERIFY2(texto.contains(line), qPrintable(line + QStringLiteral("\n---\n") + texto));

        // 0 lifts the bank account filter, while group 1 and ledger account 101 stay chosen.
        // Company 7 has no bank account, so nothing can match and the report must still print,
        // with the message and zero totals.
        sair(w->NumEdit3, QStringLiteral("0"));
        w->cbContasAtivas->setChecked(true);
        w->DBLookupComboBox1->setKeyValue(7);
        texto = textoCorrido(imprimir(w.get(), QStringLiteral("header_empty")));
        for (const QString &line :
             {QStringLiteral("Empresa: ( 07) Sete Comércio S.A."),
              QStringLiteral("Conta Corrente (somente ativas): 0 - <Todas>"),
              QStringLiteral("Total Nenhum movimento atende aos filtros informados. 0.00 0.00 0.00")})
            QVERIFY2(texto.contains(line), qPrintable(line + QStringLiteral("\n---\n") + texto));
        QVERIFY(!texto.contains(QStringLiteral("DOC-")));
        QVERIFY(amb.errors.isEmpty());
    }

    // The origin marks follow the origin boxes, in either layout.
    void originMarks_data() {
        QTest::addColumn<bool>("paisagem");
        QTest::newRow("portrait") << false;
        QTest::newRow("landscape") << true;
    }
    void originMarks() {
        QFETCH(bool, paisagem);
        Window w = abrirJanela();
        // With the other boxes as the window opens them, this one alone decides the layout: on for
        // portrait, off for landscape.
        w->ckbQuebraCContabil->setChecked(!paisagem);
        // The boxes for bank movements and reversals are not touched, so their marks are expected
        // to stay on.
        for (QCheckBox *b : {w->CbTransferencia, w->CbPagar, w->CbReceber})
            b->setChecked(false);
        // The marks are read from the report's items after this print; the PDF itself is not
        // examined here.
        imprimir(w.get(), QStringLiteral("marks"));
        rpt::Report *r = w->layoutEscolhido();
        // The two layouts name the same five marks differently. Both lists keep one order, so a
        // single list of expected states serves either layout.
        const QStringList marks =
            paisagem ? QStringList{"ckBancario", "ckTransferencia", "ckContasPagar", "ckContasReceber", "ckEstorno"}
                     : QStringList{"ppBancario", "ppTransferencia", "ppPagar", "ppReceber", "ppEstorno"};
        QList<bool> states;
        for (const QString &m : marks)
            states << r->item(m)->isChecked();
        QCOMPARE(states, (QList<bool>{true, false, false, false, true}));
    }

    // The logo is read once per window and layout: later prints keep it even when the
    // company's logo changed; a new window reads it again.
    void logoOncePerWindowAndLayout() {
        TestDb &t = db();
        Window w = abrirJanela();
        // The window opens in the portrait state, so this print loads the image of ppReport2 and
        // leaves the landscape one unread.
        imprimir(w.get(), QStringLiteral("logo1"));
        QVERIFY(!w->ppReport2->item(QStringLiteral("ppImage2"))->image().isNull());
        // The logo is removed while the window stays open. The next print would lose its image if
        // the window read the company again.
        t.exec(QStringLiteral("UPDATE korva_fis.empresa SET logotipo = NULL WHERE codigo_empresa = 1"));
        imprimir(w.get(), QStringLiteral("logo2"));
        QVERIFY(!w->ppReport2->item(QStringLiteral("ppImage2"))->image().isNull());
        w->ckbQuebraCContabil->setChecked(false); // landscape: its own image, read now
        imprimir(w.get(), QStringLiteral("logo3"));
        QVERIFY(w->ppRelQuebraCContabil->item(QStringLiteral("ppImage1"))->image().isNull());
        // Opened after the removal and while the first window still exists: its empty image shows
        // that the kept logo belongs to a window and is not shared.
        Window other = abrirJanela();
        imprimir(other.get(), QStringLiteral("logo4"));
        QVERIFY(other->ppReport2->item(QStringLiteral("ppImage2"))->image().isNull());
        // Puts back the logo that the fixture gave company 1, so that later tests start from the
        // same rows.
        t.connection().exec(QStringLiteral("UPDATE korva_fis.empresa SET logotipo = $1 WHERE codigo_empresa = 1"),
                            {hostdb::demoLogo(1)});
        QVERIFY(amb.errors.isEmpty());
    }

    // A report of over a hundred pages in each layout keeps every text inside the printable
    // area (left margin 8 mm, right margin 6.35 mm) on every page: the page count of three
    // digits, the largest amount in parentheses, a bank account name longer than its line.
    void textsStayOnThePaper_data() {
        QTest::addColumn<bool>("paisagem");
        QTest::newRow("portrait") << false;
        QTest::newRow("landscape") << true;
    }
    void textsStayOnThePaper() {
        QFETCH_GLOBAL(db::Engine, engine);
        QFETCH(bool, paisagem);
        TestDb &t = db();
        // SQLite has no timestamp type: a CAST there would treat the text as a number and keep
        // just 2026. It gets the plain text, and the other engine gets a real timestamp.
        const bool lite = engine == db::Engine::SQLite;
        const QString data =
            lite ? QStringLiteral("'2026-11-10 10:00:00'") : QStringLiteral("CAST('2026-11-10 10:00:00' AS timestamp)");
        // Adds 6000 movements with keys 1001 to 7000, clear of the fixture's 1 to 5. Odd i are
        // credits and even i debits, each third one goes to account 201, and amounts grow by 1.01.
        // For i = 6 that is a debit of 6.06 on account 201; the last amount is 6060.00.
        t.exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                           "INSERT INTO korva_fin.movimento_bancario (sequencial_movimento_bancario, "
                           "sequencial_conta_corrente, codigo_empresa, codigo_especie_movimento, codigo_historico, "
                           "origem, documento, complemento, data, valor, codigo_empenho, codigo_objeto_custo) "
                           "SELECT 1000 + i, 1, 1, 1 + i % 2, 1, 'B', 'DOC-' || i, 'Lançamento de volume ' || i, %1, "
                           "i * 1.01, CASE WHEN i % 3 = 0 THEN 201 ELSE 101 END, 1 FROM n")
                .arg(data));
        // A negative debit prints in parentheses, which makes this the widest single amount of the
        // report; its printed form is looked for at the end of the test. Key 999 is also the lower
        // bound of the clean-up below.
        t.exec(
            QStringLiteral("INSERT INTO korva_fin.movimento_bancario (sequencial_movimento_bancario, "
                           "sequencial_conta_corrente, codigo_empresa, codigo_especie_movimento, codigo_historico, "
                           "origem, documento, complemento, data, valor, codigo_empenho, codigo_objeto_custo) "
                           "VALUES (999, 1, 1, 1, 1, 'B', 'DOC-MAX', 'O maior valor', %1, -9999999999999.99, 101, 1)")
                .arg(data));
        // "Conta " and 54 times a wide letter: 60 characters, more than the header line holds at
        // its normal width.
        t.exec(QStringLiteral("UPDATE korva_fin.conta_corrente SET nome = '%1' WHERE sequencial_conta_corrente = 1")
                   .arg(QStringLiteral("Conta ") + QString(54, QLatin1Char('M'))));
        // A failing QVERIFY returns from the function at once, so the clean-up sits in a guard
        // that runs on every way out. Keys from 999 up cover the large row and the 6000 others.
        // The window is declared later and is therefore destroyed before the rows go.
        const auto desfaz = qScopeGuard([&] {
            t.exec(
                QStringLiteral("DELETE FROM korva_fin.movimento_bancario WHERE sequencial_movimento_bancario >= 999"));
            t.exec(QStringLiteral("UPDATE korva_fin.conta_corrente SET nome = 'Conta Movimento' "
                                  "WHERE sequencial_conta_corrente = 1"));
        });
        Window w = abrirJanela();
        w->ckbQuebraCContabil->setChecked(!paisagem);
        // Choosing the account brings its long name into the header; with no account chosen the
        // line would read "0 - <Todas>".
        sair(w->NumEdit3, QStringLiteral("1000"));
        const QString pdf =
            imprimir(w.get(), paisagem ? QStringLiteral("long_landscape") : QStringLiteral("long_portrait"));
        const QList<Extensao> ws = extensoes(pdf);
        QVERIFY(!ws.isEmpty());
        // Words come in page order, so the last one carries the number of the last page. At least
        // 100 are needed for the page count to reach three digits.
        const int paginas = ws.last().pagina;
        QVERIFY2(paginas >= 100, qPrintable(QString::number(paginas)));
        int fora = 0;
        for (const Extensao &e : ws) {
            // The margins get 0.2 mm of tolerance. On a page 210 mm wide, a word may run from 7.8
            // mm to 210 - 6.15 = 203.85 mm.
            if (e.xMinMm >= 8 - 0.2 && e.xMaxMm <= e.larguraPaginaMm - 6.35 + 0.2)
                continue;
            // All words outside are counted, but only the first five are described, since one
            // misplaced column would repeat on every page.
            if (++fora <= 5)
                qWarning("page %d: \"%s\" from %.2f to %.2f mm (page %.1f mm)", e.pagina, qPrintable(e.texto), e.xMinMm,
                         e.xMaxMm, e.larguraPaginaMm);
        }
        QCOMPARE(fora, 0);
        const QStringList sobre = sobrepostas(ws);
        QVERIFY2(sobre.isEmpty(), qPrintable(sobre.mid(0, 5).join(QLatin1Char('\n'))));
        // The last page says which it is, whole.
        QVERIFY(textoCorrido(pdf).contains(QStringLiteral("Página %1 de %1").arg(paginas)));
        QVERIFY(textoCorrido(pdf).contains(QStringLiteral("(9,999,999,999,999.99)")));
        QVERIFY(amb.errors.isEmpty());
    }

    // Amounts of thirteen digits and totals past them, in parentheses too, print whole and
    // inside their boxes in every band of both layouts (smaller where they must): no two
    // texts of a page are printed over each other.
    void totalsNeverOverprint_data() {
        // The boxes work as in printOptionStates; valores lists amounts that must be found whole
        // in the text. No layout is stated, as only the printed amounts and their boxes matter
        // here.
        QTest::addColumn<bool>("contas");      // Exibir Contas Contábeis
        QTest::addColumn<bool>("lancamentos"); // Exibir Lançamentos
        QTest::addColumn<bool>("quebraConta"); // Quebrar por Conta Contábil
        QTest::addColumn<QStringList>("valores");
        // Ledger account 101: debit 9,999,999,999,999.99 (cost object 1), credit
        // 1,234,567,890.12 (2); 201: credit 8,888,888,888,888.88; none: credit
        // -9,999,999,999,999.99. The report: debit 9,999,999,999,999.99, credit
        // -1,109,876,543,220.99, balance -11,109,876,543,220.98.
        const QStringList totais{"9,999,999,999,999.99", "(1,109,876,543,220.99)", "(11,109,876,543,220.98)"};
        // The balances of the two accounts and of the movement without one: 1,234,567,890.12 -
        // 9,999,999,999,999.99 gives the first, and the other two equal their credits because they
        // have no debit.
        const QStringList contas{"(9,998,765,432,109.87)", "8,888,888,888,888.88", "(9,999,999,999,999.99)"};
        // Only the states that print movements show the credit of 1,234,567,890.12 on a line of
        // its own; this row asks for it as well.
        QTest::newRow("portrait, movements")
            << true << true << true << (totais + contas + QStringList{"1,234,567,890.12"});
        QTest::newRow("portrait, ledger accounts") << true << false << true << (totais + contas);
        QTest::newRow("portrait, groups") << false << false << false << totais;
        // Landscape has no total per ledger account, but each group holds a single account, so the
        // group totals show the same amounts.
        QTest::newRow("landscape, movements") << true << true << false << (totais + contas);
    }
    void totalsNeverOverprint() {
        QFETCH(bool, contas);
        QFETCH(bool, lancamentos);
        QFETCH(bool, quebraConta);
        QFETCH(QStringList, valores);
        QFETCH_GLOBAL(db::Engine, engine);
        TestDb &t = db();
        const QString data = engine == db::Engine::SQLite ? QStringLiteral("'2026-12-01 10:00:00'")
                                                          : QStringLiteral("CAST('2026-12-01 10:00:00' AS timestamp)");
        // Dated 1 December, after the fixture's November movements, so that a period can single
        // them out. The two cost objects of account 101 split its debit and credit into separate
        // bands, and the negative credit without account puts an amount in parentheses into the
        // credit column.
        t.exec(
            QStringLiteral("INSERT INTO korva_fin.movimento_bancario (sequencial_movimento_bancario, "
                           "sequencial_conta_corrente, codigo_empresa, codigo_especie_movimento, codigo_historico, "
                           "origem, documento, complemento, data, valor, codigo_empenho, codigo_objeto_custo) VALUES "
                           "(21, 1, 1, 1, 1, 'B', 'DOC-21', 'Débito enorme', %1, 9999999999999.99, 101, 1), "
                           "(22, 1, 1, 2, 1, 'B', 'DOC-22', 'Crédito grande', %1, 1234567890.12, 101, 2), "
                           "(23, 1, 1, 2, 1, 'B', 'DOC-23', 'Crédito enorme', %1, 8888888888888.88, 201, 1), "
                           "(24, 1, 1, 2, 1, 'B', 'DOC-24', 'Crédito negativo', %1, -9999999999999.99, NULL, 2)")
                .arg(data));
        // Runs also when a check fails and returns early. The range removes just the four rows
        // added above and leaves the fixture's 1 to 5.
        const auto desfaz = qScopeGuard([&] {
            t.exec(QStringLiteral("DELETE FROM korva_fin.movimento_bancario "
                                  "WHERE sequencial_movimento_bancario BETWEEN 21 AND 24"));
        });
        Window w = abrirJanela();
        // Start and end are the same day, which leaves only the four large movements. They are at
        // 10:00, so the expected totals hold only if the end date includes its whole day.
        w->AdrockDateTimeEdit1->setDate(QDate(2026, 12, 1));
        w->AdrockDateTimeEdit2->setDate(QDate(2026, 12, 1));
        w->AdrockDateTimeEdit3->setDate(QDate(2026, 12, 31));
        w->CheckBox3->setChecked(contas);
        w->CheckBox4->setChecked(lancamentos);
        w->ckbQuebraCContabil->setChecked(quebraConta);
        // The break by cost object stays on in every row, to have its bands among those checked
        // for overprinting.
        w->ckbxObjetoCusto->setChecked(true);
        // The prefix keeps these files apart from those of printOptionStates, which has rows with
        // the same tags, such as "portrait, movements".
        const QString pdf = imprimir(
            w.get(), QStringLiteral("treze_") +
                         QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "_"));
        const QString texto = textoCorrido(pdf);
        for (const QString &v : valores)
            QVERIFY2(texto.contains(v), qPrintable(v + QStringLiteral("\n---\n") + texto));
        const QList<Extensao> ws = extensoes(pdf);
        QVERIFY(!ws.isEmpty());
        // Needed besides the text search above: an amount can be complete in the extracted text
        // and still lie over its neighbour on the paper.
        const QStringList sobre = sobrepostas(ws);
        QVERIFY2(sobre.isEmpty(), qPrintable(sobre.join(QLatin1Char('\n'))));
        // Every amount reads as one amount (two printed over each other read as one word).
        static const QRegularExpression valor(QStringLiteral("^\\(?\\d{1,3}(,\\d{3})*\\.\\d{2}\\)?$"));
        // Only words with both a point and a digit are tested, so "Org.", "DOC-21" and dates with
        // slashes are passed over. "1,234.56789.00" would fail, because nothing but a closing
        // parenthesis may follow the two decimals.
        for (const Extensao &e : ws)
            if (e.texto.contains(QLatin1Char('.')) && e.texto.contains(QRegularExpression(QStringLiteral("\\d"))))
                QVERIFY2(valor.match(e.texto).hasMatch(), qPrintable(e.texto));
        QVERIFY(amb.errors.isEmpty());
    }

    // Pages of the preview as PNG, to look at (saved in the temporary folder).
    void previewPages() {
        QFETCH_GLOBAL(db::Engine, engine);
        Window w = abrirJanela();
        w->ckbxObjetoCusto->setChecked(true);
        // Stays 0 if the preview never calls the function below, and then the comparison with 1
        // fails.
        int pages = 0;
        // The function receives the report with its pages already prepared, so the count and the
        // export both describe what the preview shows, without a second print.
        QVERIFY(visualizar(w.get(), [&](rpt::Report &r) {
            pages = r.pageCount();
            // Written to the system's temporary folder and not to dir, which is deleted with the
            // test object, so the file can still be opened after the run.
            const QString file =
                QDir::temp().filePath(QStringLiteral("tst_reportlayouts_preview_%1.pdf").arg(db::engineName(engine)));
            r.exportPreparedPagesToPdf(file);
        }));
        // The fixture's five movements, even with the breaks by cost object, fit on one page.
        QCOMPARE(pages, 1);
        QVERIFY(amb.errors.isEmpty());
    }
};

// Supplies main with the application object that the window's widgets need. The class is declared
// in a .cpp, so its moc output has to be included after it; without that its meta-object code
// would be missing when linking.
QTEST_MAIN(TstReportLayouts)
#include "tst_reportlayouts.moc"
