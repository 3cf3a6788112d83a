-- The service's two MySQL databases as the tests know them: schema, seed
-- rows and the accounts the client uses. Test data only: it drops and
-- recreates the tables. The command-server double loads it with its own
-- database names put in place of brantor_signal_db and brantor_patch_db.

CREATE DATABASE IF NOT EXISTS brantor_signal_db
  CHARACTER SET latin1 COLLATE latin1_swedish_ci;
CREATE DATABASE IF NOT EXISTS brantor_patch_db
  CHARACTER SET latin1 COLLATE latin1_swedish_ci;

USE brantor_signal_db;

DROP TRIGGER IF EXISTS ticket_tbl_bi;
DROP TRIGGER IF EXISTS ticket_tbl_bu;
DROP FUNCTION IF EXISTS iso_date_text;
DROP TABLE IF EXISTS ticket_tbl;
DROP TABLE IF EXISTS subscribed_service_tbl;
DROP TABLE IF EXISTS resource_tbl;
DROP TABLE IF EXISTS strategy_tbl;
DROP TABLE IF EXISTS currency_pair_tbl;
DROP TABLE IF EXISTS user_tbl;

CREATE TABLE user_tbl (
  user_id          INT          NOT NULL AUTO_INCREMENT,
  user_type        INT          NOT NULL DEFAULT 0,     -- 0 member, 1 administrator
  forename         VARCHAR(128)     NULL DEFAULT NULL,
  surname          VARCHAR(128)     NULL DEFAULT NULL,
  email            VARCHAR(128)     NULL DEFAULT NULL,
  username         VARCHAR(64)      NULL DEFAULT NULL,
  password         VARCHAR(64)      NULL DEFAULT NULL,
  session_id       VARCHAR(128)     NULL DEFAULT NULL,  -- emptied by enable/disable
  login_status     INT          NOT NULL DEFAULT 0,
  account_status   INT          NOT NULL DEFAULT 0,     -- 0 disabled, 1 enabled
  login_count      INT          NOT NULL DEFAULT 0,
  last_command_id  INT          NOT NULL DEFAULT 0,     -- double: last notice id of the user
  creation_date    DATETIME         NULL DEFAULT NULL,
  last_update      DATETIME         NULL DEFAULT NULL,  -- shown as "Last Login Date"
  last_refresh     DATETIME         NULL DEFAULT NULL,
  referrer_code    VARCHAR(128)     NULL DEFAULT NULL,
  refresh_count    INT          NOT NULL DEFAULT 0,
  email_alerts     INT          NOT NULL DEFAULT 1,
  mt4_enabled      INT          NOT NULL DEFAULT 0,     -- MT4 service granted
  mg_enabled       INT          NOT NULL DEFAULT 0,     -- desktop client service granted
  PRIMARY KEY (user_id),
  KEY user_tbl_username (username)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

CREATE TABLE currency_pair_tbl (
  currency_pair_id             INT          NOT NULL AUTO_INCREMENT,
  name                         VARCHAR(255) NOT NULL DEFAULT '',
  active                       INT          NOT NULL DEFAULT 1,   -- 1 enabled, 0 disabled
  cost                         DOUBLE       NOT NULL DEFAULT 0,
  average_winning_signals_pcm  DOUBLE       NOT NULL DEFAULT 0,
  average_losing_signals_pcm   DOUBLE       NOT NULL DEFAULT 0,
  average_pips_pcm             DOUBLE       NOT NULL DEFAULT 0,
  average_max_drawdown_pcm     DOUBLE       NOT NULL DEFAULT 0,
  tp1                          INT          NOT NULL DEFAULT 0,   -- default target distances, pips
  tp2                          INT          NOT NULL DEFAULT 0,
  tp3                          INT          NOT NULL DEFAULT 0,
  decimal_places               INT          NOT NULL DEFAULT 4,   -- 1..6
  creation_date                DATETIME         NULL DEFAULT NULL,
  last_update                  DATETIME         NULL DEFAULT NULL,
  PRIMARY KEY (currency_pair_id),
  KEY currency_pair_tbl_name (name)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

CREATE TABLE strategy_tbl (
  strategy_id          INT          NOT NULL AUTO_INCREMENT,
  name                 VARCHAR(255) NOT NULL DEFAULT '',
  description          TEXT             NULL,
  status               INT          NOT NULL DEFAULT 1,    -- 0 disabled, 1 enabled
  type                 INT          NOT NULL DEFAULT 0,    -- 0 Scalping, 1 Day Trading
  creator_user_id      INT          NOT NULL DEFAULT -1,
  creation_date        DATETIME         NULL DEFAULT NULL,
  isBeta               INT          NOT NULL DEFAULT 0,    -- 0 live signal, 1 beta (under review)
  mt4_enabled          INT          NOT NULL DEFAULT 0,
  isAutomated          INT          NOT NULL DEFAULT 0,
  datafeed_file        VARCHAR(255) NOT NULL DEFAULT '',
  automated_signal_id  INT          NOT NULL DEFAULT -1,
  PRIMARY KEY (strategy_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

CREATE TABLE ticket_tbl (
  ticket_id               INT          NOT NULL AUTO_INCREMENT,
  user_id                 INT          NOT NULL DEFAULT -1,
  currency_pair_id        INT          NOT NULL DEFAULT -1,
  state                   INT          NOT NULL DEFAULT 0,    -- 0 pending 1 live 2 deleted 3 completed
  trade_type              VARCHAR(64)  NOT NULL DEFAULT '',   -- name, e.g. "BUY MARKET ORDER"
  entry_price             VARCHAR(64)  NOT NULL DEFAULT '',
  target_price1           VARCHAR(64)  NOT NULL DEFAULT '',
  target_price2           VARCHAR(64)  NOT NULL DEFAULT '',
  target_price3           VARCHAR(64)  NOT NULL DEFAULT '',
  stop_loss_price         VARCHAR(64)  NOT NULL DEFAULT '',
  expiry_date             VARCHAR(32)      NULL DEFAULT NULL, -- normalised date text
  creation_date           DATETIME         NULL DEFAULT NULL,
  last_update             VARCHAR(32)      NULL DEFAULT NULL, -- normalised date text
  strategy_id             INT          NOT NULL DEFAULT -1,
  target_count            INT          NOT NULL DEFAULT 1,
  live_ticket             INT          NOT NULL DEFAULT 0,    -- 1 = broadcast ticket
  external_ticket_id      INT          NOT NULL DEFAULT -1,   -- >0: automated strategy ticket
  external_mt4_ticket_id  INT          NOT NULL DEFAULT -1,
  external_mt4_bar_id     INT          NOT NULL DEFAULT -1,
  entry_date              VARCHAR(32)      NULL DEFAULT NULL, -- normalised date text
  exit_date               VARCHAR(32)      NULL DEFAULT NULL, -- normalised date text
  exit_price              VARCHAR(64)      NULL DEFAULT NULL,
  PRIMARY KEY (ticket_id),
  KEY ticket_tbl_strategy (strategy_id, external_mt4_ticket_id),
  KEY ticket_tbl_last_update (last_update)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

CREATE FUNCTION iso_date_text(t VARCHAR(64)) RETURNS VARCHAR(64) CHARSET latin1
  DETERMINISTIC NO SQL
  RETURN CASE
    WHEN t IS NULL
      OR TRIM(t) NOT REGEXP '^([0-9]{1,2}[-/][0-9]{1,2}[-/][0-9]{4}|[0-9]{4}[-/][0-9]{1,2}[-/][0-9]{1,2}) +[0-9]{1,2}:[0-9]{1,2}:[0-9]{1,2}$'
      THEN t
    ELSE CONCAT(
      IF(CHAR_LENGTH(SUBSTRING_INDEX(REPLACE(SUBSTRING_INDEX(TRIM(t), ' ', 1), '/', '-'), '-', -1)) = 4,
         SUBSTRING_INDEX(REPLACE(SUBSTRING_INDEX(TRIM(t), ' ', 1), '/', '-'), '-', -1),
         SUBSTRING_INDEX(REPLACE(SUBSTRING_INDEX(TRIM(t), ' ', 1), '/', '-'), '-', 1)),
      '-',
      LPAD(SUBSTRING_INDEX(SUBSTRING_INDEX(REPLACE(SUBSTRING_INDEX(TRIM(t), ' ', 1), '/', '-'), '-', 2), '-', -1), 2, '0'),
      '-',
      LPAD(IF(CHAR_LENGTH(SUBSTRING_INDEX(REPLACE(SUBSTRING_INDEX(TRIM(t), ' ', 1), '/', '-'), '-', -1)) = 4,
              SUBSTRING_INDEX(REPLACE(SUBSTRING_INDEX(TRIM(t), ' ', 1), '/', '-'), '-', 1),
              SUBSTRING_INDEX(REPLACE(SUBSTRING_INDEX(TRIM(t), ' ', 1), '/', '-'), '-', -1)), 2, '0'),
      ' ',
      LPAD(SUBSTRING_INDEX(SUBSTRING_INDEX(TRIM(t), ' ', -1), ':', 1), 2, '0'),
      ':',
      LPAD(SUBSTRING_INDEX(SUBSTRING_INDEX(SUBSTRING_INDEX(TRIM(t), ' ', -1), ':', 2), ':', -1), 2, '0'),
      ':',
      LPAD(SUBSTRING_INDEX(SUBSTRING_INDEX(TRIM(t), ' ', -1), ':', -1), 2, '0'))
  END;

CREATE TRIGGER ticket_tbl_bi BEFORE INSERT ON ticket_tbl FOR EACH ROW
  SET NEW.expiry_date = iso_date_text(NEW.expiry_date),
      NEW.last_update = iso_date_text(NEW.last_update),
      NEW.entry_date  = iso_date_text(NEW.entry_date),
      NEW.exit_date   = iso_date_text(NEW.exit_date);

CREATE TRIGGER ticket_tbl_bu BEFORE UPDATE ON ticket_tbl FOR EACH ROW
  SET NEW.expiry_date = iso_date_text(NEW.expiry_date),
      NEW.last_update = iso_date_text(NEW.last_update),
      NEW.entry_date  = iso_date_text(NEW.entry_date),
      NEW.exit_date   = iso_date_text(NEW.exit_date);

CREATE TABLE subscribed_service_tbl (
  subscribed_service_id  INT       NOT NULL AUTO_INCREMENT,
  user_id                INT       NOT NULL DEFAULT -1,
  currency_pair_id       INT       NOT NULL DEFAULT -1,
  status                 INT       NOT NULL DEFAULT 0,       -- 1 = active
  expiry_date            DATETIME      NULL DEFAULT NULL,    -- "2011-3-5 12:00:00" is accepted
  transaction_id         INT       NOT NULL DEFAULT -1,
  creation_date          DATETIME      NULL DEFAULT NULL,
  PRIMARY KEY (subscribed_service_id),
  KEY subscribed_service_tbl_user (user_id, status)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

CREATE TABLE resource_tbl (
  resource_id     INT          NOT NULL AUTO_INCREMENT,
  user_id         INT          NOT NULL DEFAULT -1,
  resource_name   VARCHAR(255) NOT NULL DEFAULT '',
  resource_value  TEXT             NULL,
  creation_date   DATETIME         NULL DEFAULT NULL,
  PRIMARY KEY (resource_id),
  UNIQUE KEY resource_tbl_name (user_id, resource_name)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

INSERT INTO user_tbl
  (user_id, user_type, forename, surname, email, username, password, session_id,
   login_status, account_status, login_count, last_command_id, creation_date,
   last_update, last_refresh, referrer_code, refresh_count, email_alerts,
   mt4_enabled, mg_enabled)
VALUES
  (1, 1, 'Test', 'Administrator', 'admin@example.test',  'testadmin',  'adminpass1',  '',
   0, 1, 0, 0, NOW(), NOW(), NULL, '', 0, 1, 1, 1),
  (2, 0, 'Test', 'Member',        'member@example.test', 'testmember', 'memberpass1', '',
   0, 1, 0, 0, NOW(), NOW(), NULL, '', 0, 1, 0, 1);

INSERT INTO currency_pair_tbl
  (currency_pair_id, name, active, cost, average_winning_signals_pcm,
   average_losing_signals_pcm, average_pips_pcm, average_max_drawdown_pcm,
   tp1, tp2, tp3, decimal_places, creation_date, last_update)
VALUES
  (1, 'EUR / USD', 1, 10.00, 0, 0, 0, 0, 30, 60, 90, 4, NOW() - INTERVAL 3 MINUTE, NOW()),
  (2, 'GBP / USD', 1, 10.00, 0, 0, 0, 0, 40, 80, 120, 4, NOW() - INTERVAL 2 MINUTE, NOW()),
  (3, 'USD / JPY', 1, 10.00, 0, 0, 0, 0, 25, 50, 75, 2, NOW() - INTERVAL 1 MINUTE, NOW());

INSERT INTO strategy_tbl
  (strategy_id, name, description, status, type, creator_user_id, creation_date,
   isBeta, mt4_enabled, isAutomated, datafeed_file, automated_signal_id)
VALUES
  (1, 'Trend Rider',  'Test strategy, live signals.', 1, 1, 1, NOW(), 0, 0, 0, '', -1),
  (2, 'Scalper Beta', 'Test strategy, beta signals.', 1, 0, 1, NOW(), 1, 0, 0, '', -1);

INSERT INTO subscribed_service_tbl
  (subscribed_service_id, user_id, currency_pair_id, status, expiry_date,
   transaction_id, creation_date)
VALUES
  (1, 2, 1, 1, NOW() + INTERVAL 30 DAY, -1, NOW());

INSERT INTO resource_tbl (user_id, resource_name, resource_value, creation_date)
VALUES
  (-1, 'trading_status',   '1',                            NOW()),
  (-1, 'greeting_message', 'Welcome to the test service.', NOW());

USE brantor_patch_db;

DROP TABLE IF EXISTS version_tbl;

CREATE TABLE version_tbl (
  version_id     INT          NOT NULL AUTO_INCREMENT,
  major_version  INT          NOT NULL DEFAULT 0,
  minor_version  INT          NOT NULL DEFAULT 0,
  username       VARCHAR(64)      NULL DEFAULT NULL,   -- uploading administrator
  active         INT          NOT NULL DEFAULT 0,      -- 1 published, 0 withdrawn
  patch_exe      LONGBLOB         NULL,
  creation_date  DATETIME         NULL DEFAULT NULL,
  PRIMARY KEY (version_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

INSERT INTO version_tbl
  (version_id, major_version, minor_version, username, active, patch_exe, creation_date)
VALUES
  (1, 1, 82, 'testadmin', 1, 'placeholder patch for tests', NOW());

CREATE USER IF NOT EXISTS 'testadmin'@'localhost'   IDENTIFIED BY 'adminpass1';
CREATE USER IF NOT EXISTS 'testadmin'@'127.0.0.1'   IDENTIFIED BY 'adminpass1';
CREATE USER IF NOT EXISTS 'dorwick'@'localhost'     IDENTIFIED BY 'tamblevor';
CREATE USER IF NOT EXISTS 'dorwick'@'127.0.0.1'     IDENTIFIED BY 'tamblevor';
CREATE USER IF NOT EXISTS 'public_user'@'localhost' IDENTIFIED BY 'quorbel';
CREATE USER IF NOT EXISTS 'public_user'@'127.0.0.1' IDENTIFIED BY 'quorbel';

GRANT SELECT, INSERT, UPDATE, DELETE ON brantor_signal_db.* TO 'testadmin'@'localhost', 'testadmin'@'127.0.0.1';
GRANT SELECT, INSERT, UPDATE, DELETE ON brantor_patch_db.*  TO 'testadmin'@'localhost', 'testadmin'@'127.0.0.1';
GRANT SELECT ON brantor_signal_db.* TO 'dorwick'@'localhost', 'dorwick'@'127.0.0.1';
GRANT SELECT ON brantor_patch_db.*  TO 'public_user'@'localhost', 'public_user'@'127.0.0.1';

