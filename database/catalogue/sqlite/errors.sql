-- Error dialog and inconsistency list on SQLite. The readable texts are rows of
-- korva.erro_mensagem: the text of the longest pattern found in the raw message, else the
-- raw message itself. The session's pending accounting failures wait in
-- temp.inconsistencia_pendente.

-- @name F_Erro.mensagem_erro
select COALESCE((SELECT e.mensagem FROM korva.erro_mensagem e
                  WHERE e.padrao <> '' AND instr(:1, e.padrao) > 0
                  ORDER BY length(e.padrao) DESC, e.padrao LIMIT 1),
                :1) mensagem

-- @name F_Erro.grava_inconsistencia
INSERT INTO korva_fis.inconsistencia_contabilizacao
       (codigo_empresa, data, chave, especie, documento, descricao_erro)
SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
  FROM temp.inconsistencia_pendente

-- @name F_Erro.zera_inconsistencia
DELETE FROM temp.inconsistencia_pendente;
DELETE FROM korva_fis.inconsistencia_contabilizacao

-- @name Q_Inconsistencia
select i.*,
       substr(i.descricao_erro, 1, 250) descricao
  from korva_fis.inconsistencia_contabilizacao i
order by i.data,
         i.especie
