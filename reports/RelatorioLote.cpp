#include "reports/RelatorioLote.h"

#include "common/errors.h"
#include "common/lang.h"
#include "common/messages.h"
#include "common/variant.h"
#include "data/Rotinas.h"
#include "data/Statements.h"
#include "database/query.h"
#include "database/types.h"
#include "engine/error.h"
#include "engine/exporters/outputfile.h"
#include "engine/report.h"
#include "errors/U_Erro.h"
#include "forms/queryexport.h"
#include "forms/querypipeline.h"
#include "reports/ConsultaRelatorio.h"
#include "reports/ConsultasFiltro.h"
#include "reports/OrigemLancamento.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <cerrno>
#include <cmath>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace reports {

namespace {

using rpt::fileErrorReason;
using rpt::writeErrorReason;

// A refused option or code: the run stops with status LoteOpcaoInvalida.
class OpcaoInvalida : public std::runtime_error {
public:
    explicit OpcaoInvalida(const QString &m) : std::runtime_error(m.toStdString()), mensagem(m) {}
    QString mensagem;
};

// A code: digits only, at most 15 of them.
bool lerNumero(const QString &valor, double &saida) {
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,15}$"));
    if (!digitos.match(valor).hasMatch())
        return false;
    saida = valor.toDouble();
    return true;
}

// A flag: S or N, 1 or 0, in either case.
bool lerSimNao(const QString &valor, bool &saida) {
    const QString v = valor.toUpper();
    if (v == QLatin1String("S") || v == QLatin1String("1")) {
        saida = true;
        return true;
    }
    if (v == QLatin1String("N") || v == QLatin1String("0")) {
        saida = false;
        return true;
    }
    return false;
}

// A date as YYYY-MM-DD (a real day), or empty where empty means open-ended.
bool lerData(const QString &valor, QDateTime &saida, bool podeVazia) {
    if (valor.isEmpty()) {
        saida = QDateTime();
        return podeVazia;
    }
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!iso.match(valor).hasMatch())
        return false;
    const QDate d = QDate::fromString(valor, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return false;
    saida = QDateTime(d, QTime(0, 0));
    return true;
}

// The header texts, through the queries of the window's validations; a code the window
// would refuse is refused here with the window's message.
CabecalhoRelatorio cabecalhoDe(const OpcoesLote &o) {
    const FiltrosRelatorio &f = o.filtros;
    CabecalhoRelatorio c;
    c.empresa = textoEmpresa(f.empresa);
    if (c.empresa.isEmpty())
        throw OpcaoInvalida(app::inLanguage("empresa: a empresa %1 não está entre as empresas permitidas.",
                                            "empresa: la empresa %1 no está entre las empresas permitidas.",
                                            "empresa: company %1 is not among the companies allowed.")
                                .arg(digitosCodigo(f.empresa)));
    c.dataInicial = f.dataInicial.date();
    c.dataFinal = f.dataFinal.date();
    c.dataBase = f.dataBase.date();
    c.bancario = f.bancario;
    c.transferencia = f.transferencia;
    c.pagar = f.pagar;
    c.receber = f.receber;
    c.estorno = f.estorno;
    if (f.grupo != 0) {
        c.grupo = descricaoGrupo(f.grupo);
        if (c.grupo.isEmpty())
            throw OpcaoInvalida(QStringLiteral("grupo: ") + msgGrupoInvalido());
    } else {
        c.grupo = QStringLiteral("< Todos >");
    }
    if (f.empenho != 0) {
        const ContaContabil conta = lerContaContabil(f.empenho);
        const QString recusa = recusaContaContabil(conta, f.grupo);
        if (!recusa.isEmpty())
            throw OpcaoInvalida(QStringLiteral("empenho: ") + recusa);
        c.contaContabil = conta.descricao;
    } else {
        c.contaContabil = QStringLiteral("< Todos >");
    }
    if (f.conta != 0) {
        const std::optional<ContaCorrente> conta = contaPorChave(f.conta, f.somenteAtiva);
        if (!conta)
            throw OpcaoInvalida(QStringLiteral("conta: ") + msgContaIndisponivel());
        c.contaCorrente = linhaContaCorrente(f.somenteAtiva, conta->numero, digitosCodigo(conta->numero), conta->nome);
    } else {
        c.contaCorrente = linhaContaCorrente(f.somenteAtiva, 0, QStringLiteral("0"), QStringLiteral("<Todas>"));
    }
    c.usuario = GetUsuario();
    return c;
}

// The report query, bound from the filters, opened to stream its rows.
void abrirConsulta(db::Query &query, const FiltrosRelatorio &f, bool restringe) {
    data::useStatement(query, nomeConsultaRelatorio());
    query.beforeOpen = [&f, restringe](db::Query &q) { vincularParametros(q, f, restringe); };
    query.setUnidirectional(true);
    query.open();
}

// A file that cannot be written, whichever output and whenever: the option and the
// engine's one message naming the file (as the user named it) and the reason.
OpcaoInvalida arquivoInvalido(const QString &opcao, const QString &caminho, const QString &motivo) {
    return OpcaoInvalida(opcao + QStringLiteral(": ") + rpt::FileError(caminho, motivo).message());
}

// A file written through the system's calls in large pieces, which keeps the system's
// reason when a write fails (a full disk) instead of a text of its own.
class ArquivoSaida : public QIODevice {
public:
    ~ArquivoSaida() override { fechar(); }

    // Opens path for writing (emptied); false with erro() set when it cannot be opened.
    bool abrir(const QString &path) {
        m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (m_fd < 0) {
            m_erro = errno;
            return false;
        }
        return QIODevice::open(QIODevice::WriteOnly);
    }
    // Writes what is held and closes; false with erro() set when a write fails.
    bool fechar() {
        const bool ok = descarregar();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (isOpen())
            QIODevice::close();
        return ok;
    }
    // The system's error of the failed call (0: none failed).
    int erro() const { return m_erro; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override {
        if (m_erro != 0)
            return -1;
        m_pendente.append(data, len);
        if (m_pendente.size() >= kBloco && !descarregar())
            return -1;
        return len;
    }

private:
    static constexpr qsizetype kBloco = 1 << 16;

    bool descarregar() {
        const char *p = m_pendente.constData();
        qsizetype resta = m_pendente.size();
        while (m_erro == 0 && resta > 0 && m_fd >= 0) {
            const ssize_t n = ::write(m_fd, p, size_t(resta));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_erro = n < 0 ? errno : ENOSPC;
                setErrorString(writeErrorReason(m_erro));
                break;
            }
            p += n;
            resta -= n;
        }
        m_pendente.clear();
        return m_erro == 0;
    }

    int m_fd = -1;
    int m_erro = 0;
    QByteArray m_pendente;
};

// The rows as CSV into destino (the run's temporary file beside o.csv); messages name o.csv.
void gravarCsv(const OpcoesLote &o, bool restringe, const QString &destino) {
    ArquivoSaida arquivo;
    if (!arquivo.abrir(destino))
        throw arquivoInvalido(QStringLiteral("csv"), o.csv, fileErrorReason(arquivo.erro()));
    db::Query query(QStringLiteral("Data_Base"));
    abrirConsulta(query, o.filtros, restringe);
    try {
        escreverCsv(query, arquivo);
    } catch (const app::Error &) {
        if (arquivo.erro() != 0) // the file failed, not the query
            throw arquivoInvalido(QStringLiteral("csv"), o.csv, writeErrorReason(arquivo.erro()));
        throw;
    }
    query.close();
    if (!arquivo.fechar())
        throw arquivoInvalido(QStringLiteral("csv"), o.csv, writeErrorReason(arquivo.erro()));
}

// The rows as the window's spreadsheet export writes them (the same function, names and
// types), streamed from the query into destino (the run's temporary file beside o.xlsx).
void gravarXlsx(const OpcoesLote &o, bool restringe, const QString &destino) {
    db::Query query(QStringLiteral("Data_Base"));
    abrirConsulta(query, o.filtros, restringe);
    try {
        forms::exportQueryToXlsx(query, destino, planilhaRelatorio());
    } catch (const rpt::FileError &e) {
        throw arquivoInvalido(QStringLiteral("xlsx"), o.xlsx, e.reason());
    }
    query.close();
}

// Where the lines of the movement o.rastreio come from, as CSV into destino (the run's
// temporary file beside o.rastreioCsv); a movement that does not exist is a bad option.
void gravarRastreio(const OpcoesLote &o, bool restringe, const QString &destino) {
    const OrigemLancamento origem = rastrearMovimento(o.rastreio, o.filtros, restringe);
    if (!origem.movimento.encontrado)
        throw OpcaoInvalida(app::inLanguage("rastreio: o movimento bancário %1 não existe",
                                            "rastreio: el movimiento bancario %1 no existe",
                                            "rastreio: bank movement %1 does not exist")
                                .arg(o.rastreio));
    ArquivoSaida arquivo;
    if (!arquivo.abrir(destino))
        throw arquivoInvalido(QStringLiteral("rastreio_csv"), o.rastreioCsv, fileErrorReason(arquivo.erro()));
    try {
        escreverCsvOrigem(origem, arquivo);
    } catch (const app::Error &) {
        throw arquivoInvalido(QStringLiteral("rastreio_csv"), o.rastreioCsv, writeErrorReason(arquivo.erro()));
    }
    if (!arquivo.fechar())
        throw arquivoInvalido(QStringLiteral("rastreio_csv"), o.rastreioCsv, writeErrorReason(arquivo.erro()));
}

// Refuses a file that cannot be written before anything runs (an existing file is left as
// it is, a new one is not left behind); the file tried is the one a link points to.
void verificarGravavel(const QString &opcao, const QString &caminho) {
    if (caminho.isEmpty())
        return;
    const QByteArray alvo = QFile::encodeName(rpt::OutputFile::resolvedTarget(caminho));
    struct stat antes {};
    const bool existia = ::stat(alvo.constData(), &antes) == 0;
    const int fd = ::open(alvo.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw arquivoInvalido(opcao, caminho, fileErrorReason(errno));
    ::close(fd);
    if (!existia)
        ::unlink(alvo.constData());
}

// The chosen layout with the header computed by cabecalhoDe, streamed from the query into
// destino (the run's temporary file beside o.pdf).
void gravarPdf(const OpcoesLote &o, const CabecalhoRelatorio &cabecalho, bool restringe, const QString &destino) {
    db::Query query(QStringLiteral("Data_Base"));
    abrirConsulta(query, o.filtros, restringe);
    forms::QueryPipeline linhas(query);
    rpt::Report report;
    report.loadLayout(recursoLayout(o.layout));
    report.setPipeline(&linhas);
    OpcoesImpressao opcoes;
    opcoes.quebrarObjetoCusto = o.filtros.quebrarObjetoCusto;
    report.onBeforePrint(
        [&] { prepararLayout(report, o.layout, cabecalho, opcoes, [] { return GetLogotipoEmpresa(); }); });
    ligarSaldos(report, o.layout);
    report.setDeviceType(rpt::DeviceType::PdfFile);
    report.setFileName(destino);
    try {
        report.print();
    } catch (const rpt::FileError &e) {
        throw arquivoInvalido(QStringLiteral("pdf"), o.pdf, e.reason()); // the user's name, not the temporary one
    }
    query.close();
}

// The readable text of a database error, as the error dialog would show it.
QString legivel(const QString &bruta) {
    try {
        const QString texto = TF_Erro::MensagemLegivel(bruta);
        return texto.isEmpty() ? bruta : texto;
    } catch (...) {
        return bruta;
    }
}

// A message on one line (the readable texts may hold line breaks).
QString umaLinha(const QString &s) { return app::oneLine(s); }

} // namespace

// See the header; the window's defaults first, then each line.
QString lerOpcoesLote(const QString &texto, OpcoesLote &o) {
    o = OpcoesLote();
    o.filtros.dataBase = QDateTime(QDate::currentDate(), QTime(0, 0)); // the window's default
    QHash<QString, bool> vistos;
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    for (QString linha : linhas) {
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
        if (linha.trimmed().isEmpty())
            continue;
        const int igual = linha.indexOf(QLatin1Char('='));
        if (igual <= 0)
            return app::inLanguage("opção sem \"=\": %1", "opción sin \"=\": %1", "option without \"=\": %1")
                .arg(linha);
        const QString nome = linha.left(igual).trimmed().toLower();
        const QString valor = linha.mid(igual + 1).trimmed();
        if (vistos.contains(nome))
            return app::inLanguage("%1: informado mais de uma vez", "%1: informado más de una vez",
                                   "%1: given more than once")
                .arg(nome);
        vistos.insert(nome, true);
        FiltrosRelatorio &f = o.filtros;
        bool ok = true;
        if (nome == QLatin1String("empresa"))
            ok = lerNumero(valor, f.empresa);
        else if (nome == QLatin1String("grupo"))
            ok = lerNumero(valor, f.grupo);
        else if (nome == QLatin1String("empenho"))
            ok = lerNumero(valor, f.empenho);
        else if (nome == QLatin1String("conta"))
            ok = lerNumero(valor, f.conta);
        else if (nome == QLatin1String("data_inicial"))
            ok = lerData(valor, f.dataInicial, true);
        else if (nome == QLatin1String("data_final"))
            ok = lerData(valor, f.dataFinal, true);
        else if (nome == QLatin1String("data_base"))
            ok = lerData(valor, f.dataBase, false);
        else if (nome == QLatin1String("bancario"))
            ok = lerSimNao(valor, f.bancario);
        else if (nome == QLatin1String("transferencia"))
            ok = lerSimNao(valor, f.transferencia);
        else if (nome == QLatin1String("pagar"))
            ok = lerSimNao(valor, f.pagar);
        else if (nome == QLatin1String("receber"))
            ok = lerSimNao(valor, f.receber);
        else if (nome == QLatin1String("estorno"))
            ok = lerSimNao(valor, f.estorno);
        else if (nome == QLatin1String("demonstrativo"))
            ok = lerSimNao(valor, f.demonstrativo);
        else if (nome == QLatin1String("somente_ativa"))
            ok = lerSimNao(valor, f.somenteAtiva);
        else if (nome == QLatin1String("objetos_custo")) {
            for (const QString &codigo : valor.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                double n = 0;
                if (!lerNumero(codigo.trimmed(), n))
                    return app::inLanguage("objetos_custo: \"%1\" não é um código",
                                           "objetos_custo: \"%1\" no es un código",
                                           "objetos_custo: \"%1\" is not a code")
                        .arg(codigo.trimmed());
                f.objetosCusto << codigo.trimmed();
            }
            f.quebrarObjetoCusto = !f.objetosCusto.isEmpty();
        } else if (nome == QLatin1String("csv"))
            o.csv = valor;
        else if (nome == QLatin1String("xlsx"))
            o.xlsx = valor;
        else if (nome == QLatin1String("pdf"))
            o.pdf = valor;
        else if (nome == QLatin1String("rastreio")) {
            double chave = 0;
            ok = lerNumero(valor, chave);
            o.rastrear = ok;
            o.rastreio = qint64(chave);
        } else if (nome == QLatin1String("rastreio_csv"))
            o.rastreioCsv = valor;
        else if (nome == QLatin1String("layout")) {
            if (valor == QLatin1String("portrait"))
                o.layout = Layout::Retrato;
            else if (valor == QLatin1String("landscape"))
                o.layout = Layout::Paisagem;
            else
                ok = false;
        } else {
            return app::inLanguage("parâmetro desconhecido: %1", "parámetro desconocido: %1", "unknown parameter: %1")
                .arg(nome);
        }
        if (!ok)
            return app::inLanguage("%1: valor inválido \"%2\"", "%1: valor no válido \"%2\"",
                                   "%1: invalid value \"%2\"")
                .arg(nome, valor);
        if ((nome == QLatin1String("csv") || nome == QLatin1String("xlsx") || nome == QLatin1String("pdf") ||
             nome == QLatin1String("rastreio_csv")) &&
            valor.isEmpty())
            return app::inLanguage("%1: informe o arquivo", "%1: informe el archivo", "%1: name the file").arg(nome);
    }
    if (o.rastrear != !o.rastreioCsv.isEmpty())
        return o.rastrear ? app::inLanguage("rastreio_csv: informe o arquivo do rastreio",
                                            "rastreio_csv: informe el archivo del rastreo",
                                            "rastreio_csv: name the trace's file")
                          : app::inLanguage("rastreio_csv: informe o movimento a rastrear (rastreio)",
                                            "rastreio_csv: informe el movimiento a rastrear (rastreio)",
                                            "rastreio_csv: name the movement to trace (rastreio)");
    if (o.csv.isEmpty() && o.xlsx.isEmpty() && o.pdf.isEmpty() && !o.rastrear)
        return app::inLanguage("nada a gravar: informe o arquivo CSV, XLSX e/ou PDF",
                               "nada que grabar: informe el archivo CSV, XLSX y/o PDF",
                               "nothing to write: name the CSV, XLSX and/or PDF file");
    // One file for two outputs would keep only the last one written, whatever names lead to
    // it (a symbolic link, a link of a folder, a second name of the file).
    const QStringList saidas{o.csv, o.xlsx, o.pdf, o.rastreioCsv};
    for (int i = 0; i < saidas.size(); ++i)
        for (int j = i + 1; j < saidas.size(); ++j)
            if (!saidas[i].isEmpty() && !saidas[j].isEmpty() && rpt::OutputFile::sameFile(saidas[i], saidas[j]))
                return app::inLanguage("o mesmo arquivo para duas saídas: %1 e %2",
                                       "el mismo archivo para dos salidas: %1 y %2",
                                       "the same file for two outputs: %1 and %2")
                    .arg(saidas[i], saidas[j]);
    return QString();
}

// Options, codes, the files' paths, cost objects, then the files; every failure becomes a
// status.
ResultadoLote executarLote(const QString &texto) noexcept {
    ResultadoLote r;
    try {
        OpcoesLote o;
        const QString erro = lerOpcoesLote(texto, o);
        if (!erro.isEmpty())
            return {LoteOpcaoInvalida, erro};
        const CabecalhoRelatorio cabecalho = cabecalhoDe(o);
        verificarGravavel(QStringLiteral("csv"), o.csv);
        verificarGravavel(QStringLiteral("xlsx"), o.xlsx);
        verificarGravavel(QStringLiteral("pdf"), o.pdf);
        verificarGravavel(QStringLiteral("rastreio_csv"), o.rastreioCsv);
        verificarMovimentos(o.filtros);
        bool restringe = false;
        try {
            restringe = prepararObjetosCusto(o.filtros.objetosCusto);
        } catch (const ObjetoCustoNaoCadastrado &e) {
            throw OpcaoInvalida(QStringLiteral("Ojeto de Custo (") + e.linha + QStringLiteral(") não cadastrado!"));
        }
        // Every file is written beside its target first and the targets are replaced only
        // once all of them are complete: a run that fails half-way leaves every file asked
        // for as it was, never a new CSV beside the spreadsheet and PDF of an earlier run.
        std::vector<std::pair<QString, std::unique_ptr<rpt::OutputFile>>> saidas; // option, file
        auto temporario = [&saidas](const QString &opcao, const QString &caminho) {
            try {
                saidas.emplace_back(opcao, std::make_unique<rpt::OutputFile>(caminho));
            } catch (const rpt::FileError &e) {
                throw OpcaoInvalida(opcao + QStringLiteral(": ") + e.message());
            }
            return saidas.back().second->path();
        };
        QStringList gravados;
        if (!o.csv.isEmpty()) {
            gravarCsv(o, restringe, temporario(QStringLiteral("csv"), o.csv));
            gravados << o.csv;
        }
        if (!o.xlsx.isEmpty()) {
            gravarXlsx(o, restringe, temporario(QStringLiteral("xlsx"), o.xlsx));
            gravados << o.xlsx;
        }
        if (!o.pdf.isEmpty()) {
            gravarPdf(o, cabecalho, restringe, temporario(QStringLiteral("pdf"), o.pdf));
            gravados << o.pdf;
        }
        if (o.rastrear) {
            gravarRastreio(o, restringe, temporario(QStringLiteral("rastreio_csv"), o.rastreioCsv));
            gravados << o.rastreioCsv;
        }
        for (const auto &[opcao, saida] : saidas) {
            try {
                saida->commit();
            } catch (const rpt::FileError &e) {
                throw OpcaoInvalida(opcao + QStringLiteral(": ") + e.message());
            }
        }
        r.mensagem = app::inLanguage("relatório gravado em %1", "informe grabado en %1", "report written to %1")
                         .arg(gravados.join(app::inLanguage(" e ", " y ", " and ")));
    } catch (const OpcaoInvalida &e) {
        r = {LoteOpcaoInvalida, umaLinha(e.mensagem)};
    } catch (const rpt::FileError &e) { // a file that cannot be written is one status, wherever
        r = {LoteOpcaoInvalida, umaLinha(e.message())};
    } catch (const db::Error &e) {
        r = {LoteErroBanco, umaLinha(legivel(e.message()))};
    } catch (const app::Error &e) {
        r = {LoteErroBanco, umaLinha(e.message())};
    } catch (const std::exception &e) {
        r = {LoteErroBanco, umaLinha(QString::fromUtf8(e.what()))};
    } catch (...) {
        r = {LoteErroBanco, app::inLanguage("erro desconhecido", "error desconocido", "unknown error")};
    }
    return r;
}

} // namespace reports
