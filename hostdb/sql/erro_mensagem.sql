-- Readable texts for the raw error messages of both engines. A raw message takes the text
-- of the longest pattern it contains; patterns are matched case-sensitively.
INSERT INTO korva.erro_mensagem (padrao, mensagem) VALUES
('UNIQUE constraint failed', 'Registro já cadastrado.'),
('duplicate key value violates unique constraint', 'Registro já cadastrado.'),
('FOREIGN KEY constraint failed', 'Operação não permitida: o registro está vinculado a outro cadastro.'),
('insert or update on table', 'Operação não permitida: o registro faz referência a um cadastro inexistente.'),
('update or delete on table', 'Operação não permitida: o registro está vinculado a outro cadastro.'),
('NOT NULL constraint failed', 'Campo obrigatório não informado.'),
('violates not-null constraint', 'Campo obrigatório não informado.'),
('CHECK constraint failed', 'Valor não permitido para o campo.'),
('violates check constraint', 'Valor não permitido para o campo.'),
('division by zero', 'Divisão por zero.'),
('invalid input syntax', 'Valor em formato inválido.'),
('value too long', 'Texto maior que o tamanho do campo.'),
('numeric field overflow', 'Valor maior que o permitido para o campo.'),
('no such table', 'Tabela ou visão inexistente.'),
('does not exist', 'Objeto inexistente no banco de dados.'),
('database is locked', 'O banco de dados está em uso por outro processo.
Aguarde alguns instantes e tente novamente.'),
('server closed the connection unexpectedly', 'A conexão com o banco de dados foi perdida.
Feche o programa e entre novamente.'),
('no connection to the server', 'A conexão com o banco de dados foi perdida.
Feche o programa e entre novamente.'),
('Senha inválida para o papel', 'Senha do papel de acesso ao banco de dados inválida.
Verifique a configuração da instalação.');
