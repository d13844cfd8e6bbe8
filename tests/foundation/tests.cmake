# Headers with QObjects the foundation tests define.
target_sources(${target} PRIVATE ${dir}/TaskTest.h)
