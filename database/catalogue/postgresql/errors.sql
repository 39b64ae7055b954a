-- Error dialog and inconsistency list on PostgreSQL: the host's packages are functions.

-- @name F_Erro.mensagem_erro
select korva.pkg_erro_mensagem_erro(CAST(:1 AS text)) AS mensagem

-- @name F_Erro.grava_inconsistencia
SELECT korva_fis.pkg_inconsistencia_contabil_grava_inconsistencia()

-- @name F_Erro.zera_inconsistencia
DO $$ BEGIN PERFORM korva_fis.pkg_inconsistencia_contabil_zera_inconsistencia(); DELETE FROM korva_fis.inconsistencia_contabilizacao; END $$

-- @name Q_Inconsistencia
select i.*,
       substr(i.descricao_erro, 1, 250) AS descricao
  from korva_fis.inconsistencia_contabilizacao i
order by i.data,
         i.especie
