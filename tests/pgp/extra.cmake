# wendax-pgp against generated PGP 2.x keyrings, judged by gpg1 and pgpdump. One ctest
# entry per test class, so that they run side by side.
if(TARGET wendax-pgp)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  foreach(suite KeyringGeneratorTest MessageTest PassPhraseTest KeyFileTest KeyCommandTest KeyMenuCommandTest
                KeyListingTest BadInputTest DemoTest SecretMemoryTest OptionLikeUserIdTest
                CommandLineTest Gpg1TrustTest KeyIdCollisionTest)
    add_test(NAME pgp.${suite}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/pgp/pgp_test.py
              --pgp $<TARGET_FILE:wendax-pgp>
              --keygen ${CMAKE_SOURCE_DIR}/tools/keygen/make_keyring.py ${suite})
    set_tests_properties(pgp.${suite} PROPERTIES TIMEOUT 120)
  endforeach()
  # The GnuPG 2 engine, on GnuPG homes made by the tests.
  foreach(suite Gnupg2MessageTest Gnupg2KeyTest Gnupg2BadInputTest Gnupg2HomeTest Gnupg2TrustTest
                MixedKeysTest GnupgHomeTest)
    add_test(NAME pgp.${suite}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/pgp/gpg2_test.py
              --pgp $<TARGET_FILE:wendax-pgp>
              --keygen ${CMAKE_SOURCE_DIR}/tools/keygen/make_keyring.py ${suite})
    set_tests_properties(pgp.${suite} PROPERTIES TIMEOUT 180)
  endforeach()
  # PGP 2.x rings and a GnuPG 2 keybox in one setup.
  foreach(suite BothKindsMessageTest BothKindsKeyTest BothKindsDemoTest)
    add_test(NAME pgp.${suite}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/pgp/both_kinds_test.py
              --pgp $<TARGET_FILE:wendax-pgp>
              --keygen ${CMAKE_SOURCE_DIR}/tools/keygen/make_keyring.py ${suite})
    set_tests_properties(pgp.${suite} PROPERTIES TIMEOUT 180)
  endforeach()
endif()

# The signature's state at a glance (--signature-status), against gpg's and gpg1's own
# status on the same blocks.
if(TARGET wendax-pgp)
  foreach(suite Pgp2StatusTest Gnupg2StatusTest)
    add_test(NAME pgp.${suite}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/pgp/signature_status_test.py
              --pgp $<TARGET_FILE:wendax-pgp>
              --keygen ${CMAKE_SOURCE_DIR}/tools/keygen/make_keyring.py ${suite})
    set_tests_properties(pgp.${suite} PROPERTIES TIMEOUT 180)
  endforeach()
endif()
