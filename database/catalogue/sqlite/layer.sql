-- Statements of the database layer's own tests.

-- @name Layer.lines

SELECT 1 AS um
  , 2 AS dois   
 WHERE 1 = 1

-- (comment lines after a statement are not part of it)
-- @name Layer.single
SELECT 'x' AS x
