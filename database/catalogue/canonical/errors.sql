-- Error dialog and inconsistency list, as the original engine reads them.

-- @name F_Erro.mensagem_erro
select korva.pkg_erro.mensagem_erro(:1) mensagem from dual

-- @name F_Erro.grava_inconsistencia
BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;

-- @name F_Erro.zera_inconsistencia
BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;

-- @name Q_Inconsistencia
select i.*,
       substr(i.descricao_erro, 1, 250) descricao
  from korva_fis.inconsistencia_contabilizacao i
order by i.data,
         i.especie
